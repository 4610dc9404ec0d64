#pragma once

#include "alerts/charge_geometry.h"
#include "alerts/charge_timing.h"
#include "alerts/charge_vector_math.h"
#include "alerts/comet_palette.h"

#include <QColor>

#include <cstddef>
#include <optional>

// Everything one frame of the charge light is computed from: 128 bytes in the layout a GPU shader
// would declare for it (two-float vectors aligned to 8 bytes, four-float vectors to 16), so the
// block could be handed to one unchanged.
struct alignas(16) ChargeUniforms {
    Vec2 res;            // frame size in pixels
    float t = 0;         // seconds since the animation started
    float notch = 0;     // the island is a real hanging notch (1) or not (0)
    float side = -1;     // where the charger enters: -1 left, +1 right
    float w = 1;         // power scale of the charger's watts (powerScale)
    float b = 0.5f;      // battery charge as a fraction
    float physical = 0;  // the island was measured (1) or is the fallback (0)
    Vec4 c0;             // the palette's bright colour, Display P3 (r, g, b, 1)
    Vec4 c1;             // its brand colour
    Vec4 c2;             // its deep colour
    Vec2 lab;            // the label window: fade in, start of the fade out (seconds)
    Vec2 ic;             // island centre, half size and corner radius, in frame heights
    Vec2 ib;
    float ir = 0;
    float peak = 1;   // how much brighter than white the screen can show, 1…2
    float seed = 0;   // a random number in [0, 1) drawn once per play
    float shade = 1;  // 1 draws the dark backdrop behind the light, 0 none
    Vec2 lap;         // the comet's laps and travel time (seconds)

    // The charger's watts as a scale of the light: 1 without a rating (or 0 W and less), 0.62 up
    // to 30 W, rising to 1 at 96 W and to 1.45 at 140 W and above.
    static float powerScale(std::optional<qint64> watts);

    // Fill `notch`, `physical`, `ic`, `ib` and `ir` from an island; `c0`, `c1` and `c2` from a
    // palette; `lab` and `lap` from a timing.
    void setIsland(const ChargeGeometry::Island& island);
    void setPalette(const CometPalette& palette);
    void setTiming(const ChargeAnimationStyles::Timing& timing);
};

static_assert(sizeof(ChargeUniforms) == 128, "the uniform block is 128 bytes");
static_assert(alignof(ChargeUniforms) == 16, "the uniform block's stride is 128 bytes");
static_assert(offsetof(ChargeUniforms, res) == 0);
static_assert(offsetof(ChargeUniforms, t) == 8);
static_assert(offsetof(ChargeUniforms, notch) == 12);
static_assert(offsetof(ChargeUniforms, side) == 16);
static_assert(offsetof(ChargeUniforms, w) == 20);
static_assert(offsetof(ChargeUniforms, b) == 24);
static_assert(offsetof(ChargeUniforms, physical) == 28);
static_assert(offsetof(ChargeUniforms, c0) == 32);
static_assert(offsetof(ChargeUniforms, c1) == 48);
static_assert(offsetof(ChargeUniforms, c2) == 64);
static_assert(offsetof(ChargeUniforms, lab) == 80);
static_assert(offsetof(ChargeUniforms, ic) == 88);
static_assert(offsetof(ChargeUniforms, ib) == 96);
static_assert(offsetof(ChargeUniforms, ir) == 104);
static_assert(offsetof(ChargeUniforms, peak) == 108);
static_assert(offsetof(ChargeUniforms, seed) == 112);
static_assert(offsetof(ChargeUniforms, shade) == 116);
static_assert(offsetof(ChargeUniforms, lap) == 120);

// A palette colour as the uniforms carry it: (r, g, b, 1) in Display P3.
Vec4 p3Color(const P3Color& colour);
// An sRGB colour converted to Display P3, (r, g, b, 1); its own components when the conversion
// fails.
Vec4 p3Color(const QColor& srgb);
// The P3 components of a uniform colour as a QColor, for drawing into a Display P3 frame (Qt does
// not convert colours while painting, so the components land as they are).
QColor p3Components(Vec4 colour);
