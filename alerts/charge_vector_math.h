#pragma once

#include "platform/decimal_text.h"

#include <QString>

#include <algorithm>
#include <cmath>

// The small vector arithmetic of the charge light, in single precision as a fragment shader would
// compute it. Two-component vectors align to 8 bytes and four-component ones to 16, so the same
// types lay out the uniform block. No state: every function is pure.
struct alignas(8) Vec2 {
    float x = 0;
    float y = 0;

    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    bool operator==(const Vec3&) const = default;
};

struct alignas(16) Vec4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    bool operator==(const Vec4&) const = default;
};

namespace VectorMath {

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec2 a) { return std::sqrt(dot(a, a)); }

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float mix(float a, float b, float f) { return a + (b - a) * f; }
inline Vec3 mix(Vec3 a, Vec3 b, float f) { return {mix(a.x, b.x, f), mix(a.y, b.y, f), mix(a.z, b.z, f)}; }
// 0 at or below `edge0`, 1 at or above `edge1`, a smooth cubic between (also when edge0 > edge1).
inline float smoothstep(float edge0, float edge1, float v) {
    const float f = clamp01((v - edge0) / (edge1 - edge0));
    return f * f * (3.0f - 2.0f * f);
}
// The fractional part, in [0, 1) also for negative values.
inline float fract(float v) { return v - std::floor(v); }
inline Vec3 rgb(Vec4 colour) { return {colour.x, colour.y, colour.z}; }

// "(0.08952551, 0.028648164)": each component in its own shortest round-trip form.
inline QString describe(Vec2 v) {
    return "(" + shortestFloatDecimal(v.x) + ", " + shortestFloatDecimal(v.y) + ")";
}

}  // namespace VectorMath
