/*
 * Checks how a rectangle on a screen becomes an Island, whose lengths are all divided by the
 * screen's height, and how an Island is printed. Horizontal positions count from the middle of the
 * screen, vertical ones from its top.
 */
#include "alerts/charge_geometry.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using ChargeGeometry::Island;
using ChargeGeometry::island;

// Expected whenever there is no rectangle or one without a positive width and height, even if a
// pill was asked for.
constexpr Island kFallback{0, 0, {0, 0.03f}, {0.075f, 0.017f}, 0.017f};

TEST(ChargeGeometryTest, IslandsOfNotchesPillsAndNothing) {
    struct Case {
        const char* name;
        std::optional<QRectF> rect;
        bool drawnPill;
        double width, height;
        Island expected;
    };
    // The off-centre notch has its middle at 200, so its x is (200 - 864) / 1117. A notch is
    // centred on the top edge, so its half height is the full 32. Its radius is 0.3 of that
    // height, at most 0.009: 32 gives 0.0086, while 100 would give 0.027 and is capped. A pill is
    // centred on itself, at 10 + 18 = 28.
    const Case cases[] = {
        {"centred notch", QRectF(764, 0, 200, 32), false, 1728, 1117,
         {1, 1, {0, 0}, {100.0f / 1117, 32.0f / 1117}, 0.3f * 32 / 1117}},
        {"off-centre notch", QRectF(100, 0, 200, 32), false, 1728, 1117,
         {1, 1, {(200.0f - 864) / 1117, 0}, {100.0f / 1117, 32.0f / 1117}, 0.3f * 32 / 1117}},
        {"deep notch's corner is capped", QRectF(764, 0, 200, 100), false, 1728, 1117,
         {1, 1, {0, 0}, {100.0f / 1117, 100.0f / 1117}, 0.009f}},
        {"pill below the top", QRectF(789, 10, 150, 36), true, 1728, 1117,
         {0, 1, {0, 28.0f / 1117}, {75.0f / 1117, 18.0f / 1117}, 18.0f / 1117}},
        {"no rectangle", std::nullopt, false, 1728, 1117, kFallback},
        {"no rectangle, pill asked", std::nullopt, true, 1728, 1117, kFallback},
        {"zero-sized rectangle", QRectF(864, 0, 0, 0), false, 1728, 1117, kFallback},
        {"zero width", QRectF(864, 0, 0, 32), true, 1728, 1117, kFallback},
        {"negative height", QRectF(764, 0, 200, -32), false, 1728, 1117, kFallback},
        {"a height below 1 counts as 1", QRectF(0, 0, 2, 0.5), false, 2, 0.25, {1, 1, {0, 0}, {1, 0.5f}, 0.009f}},
    };
    for (const Case& c : cases) EXPECT_EQ(island(c.rect, c.drawnPill, c.width, c.height), c.expected) << c.name;
}

TEST(ChargeGeometryTest, HangingNotchAndPillShapes) {
    const Island notch = island(QRectF(764, 0, 200, 32), false, 1728, 1117);
    EXPECT_NEAR(notch.half.x, 0.0895255, 1e-6);
    EXPECT_NEAR(notch.half.y, 0.0286482, 1e-6);
    EXPECT_LE(notch.radius, 0.009f);
    const Island pill = island(QRectF(789, 10, 150, 36), true, 1728, 1117);
    EXPECT_NEAR(pill.center.y, 0.025067, 1e-6);
    EXPECT_EQ(pill.radius, pill.half.y) << "a full pill: its ends are half circles";
}

TEST(ChargeGeometryTest, DescribedWithEachNumberInItsShortestForm) {
    EXPECT_EQ(ChargeGeometry::describe(island(QRectF(764, 0, 200, 32), false, 1728, 1117)),
              "Island(notch: 1.0, physical: 1.0, center: (0.0, 0.0), half: (0.08952551, 0.028648164), "
              "radius: 0.00859445)");
}

}  // namespace
