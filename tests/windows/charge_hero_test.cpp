/*
 * Checks the battery drawing's layout against sizes worked out by hand: the bar's clamped width,
 * the centred bolt and the terminal outside the body.
 */
#include "windows/charge_hero.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ChargeHero, TheBarFollowsTheClampedFill) {
    // In a 360 by 188 body the full bar is 360 - 188 / 2 = 266 wide, so half is 133. A quarter
    // would give 66.5, which is below the smallest width of 0.4 * 188 = 75.2.
    const struct {
        double fill;
        double width;
    } cases[] = {
        {0, 75.2},  {0.25, 75.2}, {-1, 75.2}, {std::numeric_limits<double>::quiet_NaN(), 75.2},
        {0.5, 133}, {1, 266},     {2, 266},
    };
    for (const auto& c : cases) {
        const ChargeHero::Layout layout = ChargeHero::layOut(QSizeF(360, 188), c.fill);
        EXPECT_NEAR(layout.bar.width(), c.width, 1e-9) << "fill " << c.fill;
        EXPECT_NEAR(layout.bar.left(), 0.14 * 188, 1e-9);
        EXPECT_NEAR(layout.bar.height(), 0.72 * 188, 1e-9);
    }
}

TEST(ChargeHero, TheClosingPagesBatteryAndItsTerminal) {
    const ChargeHero::Layout layout = ChargeHero::layOut(QSizeF(300, 156), 1);
    EXPECT_NEAR(layout.bar.width(), 222, 1e-9);
    EXPECT_NEAR(layout.boltPointSize, 78, 1e-9);
    EXPECT_NEAR(layout.bolt.height(), 78, 1e-9);
    EXPECT_NEAR(layout.bolt.center().x(), 150, 1e-9) << "centred across the full width";
    EXPECT_NEAR(layout.terminal.left(), 300 + 0.02 * 156, 1e-9) << "outside the body";
    EXPECT_NEAR(layout.terminal.width(), 15.6, 1e-9);
    EXPECT_NEAR(layout.terminal.height(), 0.34 * 156, 1e-9);
    EXPECT_NEAR(layout.terminal.center().y(), 78, 1e-9);
}

}  // namespace
