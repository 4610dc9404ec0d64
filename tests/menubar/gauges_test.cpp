/*
 * Checks two battery gauges, first as plain numbers and then as rendered pixels. The number tests
 * build a gauge value and read its fill width, colour or size; the pixel tests go through
 * MenuBarLabel or renderMenuBarImage at scale 2 and read points back with colorAt. The geometry
 * proved by the first tests explains the sample points of the later ones, so a change of body,
 * inset or minimum fill means moving those points too. A missing reading is kept apart from 0 %:
 * the one has no fill, the other a 2 pt one.
 */
#include "menubar/inside_gauge.h"
#include "menubar/menu_bar_image.h"
#include "menubar/menu_bar_label.h"
#include "menubar/mini_gauge.h"
#include "platform/defaults.h"
#include "ui/palette.h"
#include "ui/system_colors.h"

#include <gtest/gtest.h>

namespace {

// Light and dark hold the same colour, so the expected value does not depend on the appearance.
const DynamicColor kAmber{Palette::trayGaugeAmber, Palette::trayGaugeAmber};

TEST(GaugesTest, MiniGaugeFillWidthAndColour) {
    struct Case {
        std::optional<qint64> percent;
        bool charging;
        double width;
        DynamicColor color;
    };
    // The fill is 19 pt at 100 %, so 11 % gives 19 × 0.11 = 2.09, while 10 % would give 1.9 and is
    // raised to 2. Both ends are clamped: -5 counts as 0 and 130 as 100. Red ends at 10 and amber
    // at 20, but charging is green even at 5.
    const Case cases[] = {
        // No reading (a desktop): empty and neutral, never the critical red of 0 %.
        {std::nullopt, false, 0.0, SystemColors::secondaryLabel},
        {std::nullopt, true, 0.0, SystemColors::secondaryLabel},
        {0, false, 2.0, SystemColors::red},
        {-5, false, 2.0, SystemColors::red},
        {10, false, 2.0, SystemColors::red},
        {11, false, 2.09, kAmber},
        {15, false, 2.85, kAmber},
        {20, false, 3.8, kAmber},
        {21, false, 3.99, SystemColors::green},
        {100, true, 19.0, SystemColors::green},
        {5, true, 2.0, SystemColors::green},
        {130, false, 19.0, SystemColors::green},
    };
    for (const Case& c : cases) {
        const MiniGauge gauge{c.percent, c.charging, false};
        EXPECT_NEAR(gauge.fillWidth(), c.width, 1e-9) << c.percent.value_or(-1);
        EXPECT_EQ(gauge.fillColor(), c.color) << c.percent.value_or(-1);
    }
}

TEST(GaugesTest, InsideGaugeSizeNumberAndFill) {
    // Setting the third flag widens the frame from 30 to 39 pt; with it set, the second flag adds
    // nothing more.
    EXPECT_EQ(InsideGauge({50, false, false, std::nullopt}).size(), QSizeF(30, 13));
    EXPECT_EQ(InsideGauge({50, false, true, std::nullopt}).size(), QSizeF(39, 13));
    EXPECT_EQ(InsideGauge({50, true, true, std::nullopt}).size(), QSizeF(39, 13));
    // After clamping, 100 is the one number with three digits, and it drops from 10 pt to 9 pt.
    EXPECT_EQ(InsideGauge({100, false, false, std::nullopt}).numberPointSize(), 9.0);
    EXPECT_EQ(InsideGauge({99, false, false, std::nullopt}).numberPointSize(), 10.0);
    EXPECT_EQ(InsideGauge({0, false, false, std::nullopt}).fillWidth(), 2.0);
    EXPECT_EQ(InsideGauge({150, false, false, std::nullopt}).fillWidth(), 27.0);
    EXPECT_EQ(InsideGauge({150, false, false, std::nullopt}).clampedPercent(), 100);
    EXPECT_EQ(InsideGauge({std::nullopt, false, false, std::nullopt}).fillWidth(), 0.0);
}

// The colour at a point of an image, unpremultiplied.
QColor colorAt(const QImage& image, double xPoints, double yPoints) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // Points become pixels through the image's own ratio: at scale 2 the point 3.0, 6.5 reads
    // pixel 6, 13. The cast truncates.
    const double scale = image.devicePixelRatio();
    return pixels.pixelColor(static_cast<int>(xPoints * scale), static_cast<int>(yPoints * scale));
}

TEST(GaugesTest, MiniGaugeImageDrawsItsFillInTheLevelColour) {
    const double scale = 2.0;
    const auto amber = MenuBarLabel::miniGaugeImage(15, false, false, Appearance::Light, scale);
    ASSERT_TRUE(amber);
    EXPECT_EQ(amber->image.size(), QSize(50, 26));
    EXPECT_FALSE(amber->isTemplate);
    // The fill starts 1.5 pt into the body (body at 0.5, 1 in the 25 × 13 frame), mid-height.
    EXPECT_EQ(colorAt(amber->image, 3.0, 6.5).rgb(), Palette::trayGaugeAmber.rgb());
    // The 15 % fill runs from x = 2 to 4.85, so 8.0 lies in the unfilled body, which this gauge
    // leaves fully transparent.
    EXPECT_EQ(colorAt(amber->image, 8.0, 6.5).alpha(), 0) << "no fill past 2.85 pt";

    const auto full = MenuBarLabel::miniGaugeImage(100, true, true, Appearance::Dark, scale);
    ASSERT_TRUE(full);
    // At 100 % the fill runs from x = 2 to 21, so 19.0 tests its far end.
    EXPECT_EQ(colorAt(full->image, 19.0, 6.5).rgb(), SystemColors::green.dark.rgb());
}

TEST(GaugesTest, WithoutAReadingTheGaugesAreDrawnEmpty) {
    MenuBarLabel label;
    MenuBarSettings settings(Defaults::suite("test.gauges.empty"));
    label.settings = &settings;
    for (Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        label.colorScheme = appearance;
        const auto empty = MenuBarLabel::miniGaugeImage(std::nullopt, false, false, appearance, 2.0);
        ASSERT_TRUE(empty);
        // Inside the outline, where a level bar of any colour would start, nothing is drawn.
        EXPECT_EQ(colorAt(empty->image, 3.0, 6.5).alpha(), 0);
        const auto atZero = MenuBarLabel::miniGaugeImage(0, false, false, appearance, 2.0);
        ASSERT_TRUE(atZero);
        // The minimum fill covers x = 2 to 4, and 2.5 reads pixel 5, inside it.
        EXPECT_EQ(colorAt(atZero->image, 2.5, 6.5).rgb(), SystemColors::red.resolve(appearance).rgb());
    }
    const auto inside = label.insideGaugeImage(2.0);
    const auto insideAtZero = renderMenuBarImage(InsideGauge{0, false, false, std::nullopt}, QSizeF(30, 13), 2.0);
    ASSERT_TRUE(inside && insideAtZero);
    // Both sides are converted because QImages of different formats compare unequal, which would
    // let this check pass whatever was drawn.
    EXPECT_NE(inside->image.convertToFormat(QImage::Format_ARGB32),
              insideAtZero->convertToFormat(QImage::Format_ARGB32))
        << "no 0 cut out of an empty body";
    settings.setIconStyle(MenuBarSettings::IconStyle::Gauge);
    EXPECT_EQ(label.tint(), std::nullopt);
    Defaults::removePersistentDomain("test.gauges.empty");
}

TEST(GaugesTest, DotAndInsideImagesFromTheCache) {
    MenuBarLabel label;
    label.colorScheme = Appearance::Light;
    const auto noSnapshot = label.dotImage(2.0);
    ASSERT_TRUE(noSnapshot);
    EXPECT_EQ(noSnapshot->image.size(), QSize(18, 18));
    // The dot's frame is 9 pt, so 4.5 is its middle. QColor::rgb() leaves alpha out, so a
    // translucent colour still matches.
    const QColor centre = colorAt(noSnapshot->image, 4.5, 4.5);
    EXPECT_EQ(centre.rgb(), SystemColors::secondaryLabel.light.rgb());

    BatterySnapshot snapshot;
    snapshot.percent = 40;
    label.snapshot = snapshot;
    const auto onBattery = label.insideGaugeImage(2.0);
    ASSERT_TRUE(onBattery);
    EXPECT_TRUE(onBattery->isTemplate);
    EXPECT_EQ(onBattery->sizePoints(), QSizeF(30, 13));
    // The same label is asked again with changed flags, so an image kept from the first call must
    // not come back: the frame grows to 39 pt and the image is no longer a template.
    label.snapshot->isCharging = true;
    label.snapshot->isPluggedIn = true;
    const auto charging = label.insideGaugeImage(2.0);
    ASSERT_TRUE(charging);
    EXPECT_FALSE(charging->isTemplate);
    EXPECT_EQ(charging->sizePoints(), QSizeF(39, 13));
}

TEST(GaugesTest, InsideNumberIsCutOutOfTheBody) {
    const auto image = renderMenuBarImage(InsideGauge{8, false, false, std::nullopt}, QSizeF(30, 13), 2.0);
    ASSERT_TRUE(image);
    // Left of the number the body is the track; the number's own strokes are holes.
    EXPECT_GT(colorAt(*image, 3.0, 2.0).alpha(), 100);
    // The window is 16 × 10 pixels in the middle of a 60 × 26 image. Alpha below 25 of 255 counts
    // as a hole, and asking for just over 10 of them keeps the check independent of the exact
    // shape of the digit.
    int holes = 0;
    const QImage pixels = image->convertToFormat(QImage::Format_ARGB32);
    for (int y = 8; y < 18; ++y) {
        for (int x = 20; x < 36; ++x) holes += qAlpha(pixels.pixel(x, y)) < 25 ? 1 : 0;
    }
    EXPECT_GT(holes, 10);
}

}  // namespace
