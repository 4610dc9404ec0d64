#include "alerts/charge_timing.h"

#include "platform/decimal_text.h"

#include <algorithm>

namespace ChargeAnimationStyles {

namespace {

constexpr qint64 kFewestLaps = 1;
constexpr qint64 kMostLaps = 3;
constexpr double kSlowestScale = 0.5;
constexpr double kFastestScale = 2.0;
constexpr double kSecondsPerLap = 0.9;
constexpr double kApproachSeconds = 1.8;
// The label fades in this long after the comet lands and starts to fade out at the second mark.
constexpr float kLabelInAfterTravel = 1.5f;
constexpr float kLabelOutAfterTravel = 3.3f;
constexpr double kEndAfterTravel = 4.1;

constexpr Timing kSingularity{{0.0f, 0.0f}, {4.5f, 6.5f}, 7.3};

}  // namespace

Timing timing(ChargeAnimationStyle style, qint64 laps, double speedScale) {
    if (style == ChargeAnimationStyle::singularity) return kSingularity;
    const qint64 clampedLaps = std::clamp(laps, kFewestLaps, kMostLaps);
    const double scale = std::clamp(speedScale, kSlowestScale, kFastestScale);
    // The travel time is worked out in double precision; the shaders get it as a float, and the
    // label window is added in floats, so the three stay exactly as the shader sees them.
    const double travel = (kSecondsPerLap * static_cast<double>(clampedLaps) + kApproachSeconds) * scale;
    const float travelFloat = static_cast<float>(travel);
    return {{static_cast<float>(clampedLaps), travelFloat},
            {travelFloat + kLabelInAfterTravel, travelFloat + kLabelOutAfterTravel},
            travel + kEndAfterTravel};
}

QString describe(const Timing& timing) {
    return "Timing(lap: " + VectorMath::describe(timing.lap) + ", lab: " + VectorMath::describe(timing.lab) +
           ", duration: " + shortestDecimal(timing.duration) + ")";
}

}  // namespace ChargeAnimationStyles
