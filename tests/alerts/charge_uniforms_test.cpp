/*
 * Checks the numbers a charge shader is given: the scale worked out from a charger's watts, the
 * byte offset of every uniform, and colours turned into Display P3. The three tests share no state
 * and need no window or graphics device. The layout test reads raw bytes, so it notices a moved
 * field even where the C++ side still compiles.
 */
#include "alerts/charge_uniforms.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ChargeUniformsTest, PowerScaleOfChargerWatts) {
    struct Case {
        std::optional<qint64> watts;
        float expected;
    };
    // The scale runs along two straight lines, 0.62 at 30 W to 1 at 96 W, then on to 1.45 at 140
    // W, flat beyond both ends. At 63 W it is 0.62 + 33 * 0.38 / 66 = 0.81. Missing, zero or
    // negative watts give 1, not the low end.
    const Case cases[] = {
        {std::nullopt, 1.0f}, {-5, 1.0f},       {0, 1.0f},        {1, 0.62f},       {30, 0.62f},
        {31, 0.6257576f},     {63, 0.81f},      {96, 1.0f},       {97, 1.0102273f}, {139, 1.4397727f},
        {140, 1.45f},         {240, 1.45f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ChargeUniforms::powerScale(c.watts), c.expected, 1e-6) << (c.watts ? *c.watts : -999);
    // Both formulas meet 1 at 96 W exactly, so the scale never steps down.
    EXPECT_EQ(ChargeUniforms::powerScale(96), 1.0f);
    EXPECT_EQ(ChargeUniforms::powerScale(30), 0.62f);
    EXPECT_EQ(ChargeUniforms::powerScale(140), 1.45f);
    // Starts at 1 W because 0 W gives 1 and 1 W gives 0.62, the one step down.
    for (qint64 watts = 1; watts <= 200; ++watts)
        EXPECT_LE(ChargeUniforms::powerScale(watts), ChargeUniforms::powerScale(watts + 1)) << watts;
}

// Every field is written with its own values and read back at the byte offset a shader declares.
TEST(ChargeUniformsTest, FieldsLieAtTheShadersOffsets) {
    // The values count up with the offsets, so the float at byte n holds n / 4 + 1: c1 at 48
    // begins with 13.
    ChargeUniforms u;
    u.res = {1, 2};
    u.t = 3;
    u.notch = 4;
    u.side = 5;
    u.w = 6;
    u.b = 7;
    u.physical = 8;
    u.c0 = {9, 10, 11, 12};
    u.c1 = {13, 14, 15, 16};
    u.c2 = {17, 18, 19, 20};
    u.lab = {21, 22};
    u.ic = {23, 24};
    u.ib = {25, 26};
    u.ir = 27;
    u.peak = 28;
    u.seed = 29;
    u.shade = 30;
    u.lap = {31, 32};
    unsigned char bytes[sizeof(ChargeUniforms)];
    std::memcpy(bytes, &u, sizeof u);
    const struct {
        const char* field;
        std::size_t offset;
        int components;
        float first;
    } layout[] = {
        {"res", 0, 2, 1},    {"t", 8, 1, 3},       {"notch", 12, 1, 4}, {"side", 16, 1, 5},  {"w", 20, 1, 6},
        {"b", 24, 1, 7},     {"physical", 28, 1, 8}, {"c0", 32, 4, 9},  {"c1", 48, 4, 13},  {"c2", 64, 4, 17},
        {"lab", 80, 2, 21},  {"ic", 88, 2, 23},    {"ib", 96, 2, 25},   {"ir", 104, 1, 27}, {"peak", 108, 1, 28},
        {"seed", 112, 1, 29}, {"shade", 116, 1, 30}, {"lap", 120, 2, 31},
    };
    EXPECT_EQ(sizeof(ChargeUniforms), 128u);
    for (const auto& field : layout)
        for (int i = 0; i < field.components; ++i) {
            float value = 0;
            std::memcpy(&value, bytes + field.offset + 4 * i, 4);
            EXPECT_EQ(value, field.first + i) << field.field << " component " << i;
        }
}

TEST(ChargeUniformsTest, ColoursInDisplayP3) {
    EXPECT_EQ(p3Color(P3Color{0.1f, 0.2f, 0.3f}), (Vec4{0.1f, 0.2f, 0.3f, 1}));
    const Vec4 white = p3Color(QColor::fromRgbF(1, 1, 1));
    EXPECT_NEAR(white.x, 1, 1e-3);
    EXPECT_NEAR(white.y, 1, 1e-3);
    EXPECT_NEAR(white.z, 1, 1e-3);
    // sRGB red lies inside the wider P3 gamut: less red, some green and blue.
    const Vec4 red = p3Color(QColor::fromRgbF(1, 0, 0));
    EXPECT_NEAR(red.x, 0.9175, 2e-3);
    EXPECT_NEAR(red.y, 0.2003, 2e-3);
    EXPECT_NEAR(red.z, 0.1386, 2e-3);
    EXPECT_EQ(red.w, 1);
}

}  // namespace
