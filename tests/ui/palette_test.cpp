/*
 * Checks that palette colours pick the right value for the light and dark looks, and pins a few of
 * them to fixed numbers so that an accidental change shows up.
 */
#include "ui/palette.h"

#include <gtest/gtest.h>

namespace {

TEST(PaletteTest, EachColourResolvesToTheValueOfTheAppearance) {
    for (const Palette::NamedColor& named : Palette::dynamicColors()) {
        const DynamicColor& color = named.color;
        EXPECT_EQ(color.resolve(Appearance::Light), color.light) << named.name.toStdString();
        EXPECT_EQ(color.resolve(Appearance::Dark), color.dark) << named.name.toStdString();
        // The static function takes the dark value before the light one; swapped arguments would
        // give the wrong look's colour without any compile error.
        EXPECT_EQ(Palette::resolve(Appearance::Dark, color.dark, color.light), color.dark);
        EXPECT_EQ(Palette::resolve(Appearance::Light, color.dark, color.light), color.light);
    }
}

TEST(PaletteTest, ValuesAreTheNamedSrgbComponents) {
    struct Case {
        const char* name;
        DynamicColor color;
        QColor light;
        QColor dark;
    };
    const Case cases[] = {
        {"goodGreen", Palette::goodGreen, QColor(29, 138, 75), QColor(54, 217, 125)},
        {"goldBottom", Palette::goldBottom, QColor(232, 127, 0), QColor(238, 134, 0)},
        {"heroCriticalAccent", Palette::heroCriticalAccent, QColor(255, 201, 206), QColor(255, 90, 102)},
        {"cardFill", Palette::cardFill, QColor(255, 255, 255, 219), QColor(54, 54, 54, 189)},
        {"hairline", Palette::hairline, QColor(0, 0, 0, 19), QColor(255, 255, 255, 18)},
    };
    for (const Case& c : cases) {
        // Compares 8-bit channels after conversion to RGB, so neither the way a QColor was
        // specified nor its finer internal precision matters. Alpha is included, which the
        // translucent cardFill and hairline need.
        EXPECT_EQ(c.color.light.toRgb().rgba(), c.light.rgba()) << c.name;
        EXPECT_EQ(c.color.dark.toRgb().rgba(), c.dark.rgba()) << c.name;
    }
}

TEST(PaletteTest, FixedColoursMatchInBothAppearances) {
    EXPECT_EQ(Palette::onGold.toRgb().rgba(), QColor(42, 24, 0).rgba());
    // The same value on both sides keeps these colours from changing with the look.
    EXPECT_EQ(Palette::violetTop.light, Palette::violetTop.dark);
    EXPECT_EQ(Palette::violetBottom.light, Palette::violetBottom.dark);
}

}  // namespace
