#pragma once

#include "alerts/charge_vector_math.h"

#include <cmath>

// Soft shapes of the charge light: coverages of blurred strokes, discs and rounded boxes, and the
// "over" step that stacks layers. Lengths are in frame heights; a blur is the standard deviation
// of a Gaussian.
namespace ChargeShapes {

using namespace VectorMath;

constexpr float kSqrtHalf = 0.70710678f;

// How much of a stroke `halfWidth` wide on each side covers a point `distance` from its middle
// line, blurred by `blur` (a disc when the distance is taken from its centre).
inline float stroke(float distance, float halfWidth, float blur) {
    const float k = kSqrtHalf / blur;
    return 0.5f * (std::erf((halfWidth - distance) * k) + std::erf((halfWidth + distance) * k));
}

// How much of a filled shape covers a point at signed distance `inside` from its edge (negative
// inside), blurred by `blur`.
inline float fill(float signedDistance, float blur) {
    return 0.5f * std::erfc(signedDistance * kSqrtHalf / blur);
}

// Signed distance from a box with rounded corners (negative inside).
inline float roundedBox(Vec2 p, Vec2 center, Vec2 half, float radius) {
    const float r = std::min(radius, std::min(half.x, half.y));
    const float qx = std::fabs(p.x - center.x) - half.x + r;
    const float qy = std::fabs(p.y - center.y) - half.y + r;
    const float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

// Premultiplied light and coverage built up layer by layer, back to front.
struct Layers {
    Vec3 light;
    float alpha = 0;

    // A layer of `colour` at `opacity` over what is there.
    void over(Vec3 colour, float opacity) {
        const float a = clamp01(opacity);
        light = colour * a + light * (1.0f - a);
        alpha = a + alpha * (1.0f - a);
    }
    // A layer that adds its light (plus-lighter blending).
    void add(Vec3 colour, float opacity) {
        const float a = clamp01(opacity);
        light = light + colour * a;
        alpha = std::min(1.0f, alpha + a);
    }
};

inline Vec3 maxOf(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

}  // namespace ChargeShapes
