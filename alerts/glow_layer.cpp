/*
 * Evaluates animations as a pure function of a clock value: nothing advances between calls, so the
 * same moment gives the same picture. A layer looks for an animation driving the requested key
 * path, the group turns the time into a position within its pass, and the timing curve shapes that
 * position before the value is interpolated.
 */
#include "alerts/glow_layer.h"

#include <algorithm>
#include <cmath>

namespace TimingFunctions {

namespace {

// One coordinate of a cubic Bézier from 0 to 1 with control values a and b.
double bezier(double a, double b, double s) {
    const double inverse = 1 - s;
    return 3 * inverse * inverse * s * a + 3 * inverse * s * s * b + s * s * s;
}

double cubic(double x1, double y1, double x2, double y2, double x) {
    // The curve's x rises monotonically for control x values in 0…1: bisect for the parameter.
    double low = 0, high = 1;
    // Each step halves the interval, so 40 leave an error of about 1e-12.
    constexpr int kSteps = 40;
    for (int i = 0; i < kSteps; ++i) {
        const double mid = (low + high) / 2;
        if (bezier(x1, x2, mid) < x)
            low = mid;
        else
            high = mid;
    }
    return bezier(y1, y2, (low + high) / 2);
}

}  // namespace

double evaluate(const QString& name, double x) {
    x = std::clamp(x, 0.0, 1.0);
    if (name == easeInEaseOut) return cubic(0.42, 0, 0.58, 1, x);
    // Any other name, not just linear, runs straight.
    return x;
}

}  // namespace TimingFunctions

double AnimationGroup::progressAt(double seconds) const {
    if (duration <= 0) return 1;
    const double elapsed = std::max(0.0, seconds - beginSeconds);
    const double pass = autoreverses ? 2 * duration : duration;
    // A count below 1 still runs one pass; an infinite count makes the total infinite, so the end
    // is not reached.
    const double total = pass * std::max(1.0, repeatCount);
    double local;
    if (elapsed >= total) {
        local = autoreverses ? 0 : 1;  // a finished autoreversing pass ends where it began
    } else {
        const double within = std::fmod(elapsed, pass);
        // The way back counts down: with a duration of 2 and 3 seconds into the pass, 2 - 1.5
        // gives 0.5.
        local = within <= duration ? within / duration : 2 - within / duration;
    }
    return TimingFunctions::evaluate(timingFunction, local);
}

const AnimationGroup* GlowLayer::animation(const QString& key) const {
    const auto found = animations.constFind(key);
    return found == animations.constEnd() ? nullptr : &found.value();
}

void GlowLayer::addAnimation(const QString& key, const AnimationGroup& group) {
    animations.insert(key, group);
}

double GlowLayer::presented(const QString& keyPath, double stored, double seconds) const {
    // The map iterates in key order, so the first match by key wins when two groups drive the same
    // path.
    for (const AnimationGroup& group : animations) {
        for (const BasicAnimation& basic : group.animations) {
            if (basic.keyPath != keyPath) continue;
            return basic.fromValue + (basic.toValue - basic.fromValue) * group.progressAt(seconds);
        }
    }
    return stored;
}
