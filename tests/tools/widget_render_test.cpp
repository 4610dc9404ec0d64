/*
 * Checks the snapshot variants used for widget pictures, then the size and opacity of the two
 * finished sheets. The sample snapshot is the common base, and each variant is compared with it to
 * show which fields moved and which stayed.
 */
#include "tools/render/widget_render.h"

#include <gtest/gtest.h>

namespace {

const Date kWidgetNow{800000000};

TEST(WidgetRender, VariantsChangeOnlyWhatTheyName) {
    const WidgetSnapshot& base = WidgetSnapshot::sample();
    const WidgetSnapshot low = WidgetRender::lowVariant(base, kWidgetNow);
    ASSERT_TRUE(low.mac);
    EXPECT_EQ(low.mac->percent, 14);
    EXPECT_EQ(low.mac->minutesToEmpty, 38);
    EXPECT_EQ(low.mac->healthPercent, base.mac->healthPercent);
    // An ASSERT, since the lines below index the first and third device.
    ASSERT_EQ(low.devices.size(), 3);
    EXPECT_EQ(low.devices[0].seen, kWidgetNow.addingSeconds(-540));
    // 2460 seconds are 41 minutes, against 9 minutes for the first device.
    EXPECT_EQ(low.devices[2].seen, kWidgetNow.addingSeconds(-2460)) << "the watch's reading is stale";

    const WidgetSnapshot charging = WidgetRender::chargingVariant(base);
    ASSERT_TRUE(charging.mac);
    EXPECT_TRUE(charging.mac->charging && charging.mac->plugged);
    EXPECT_EQ(charging.mac->percent, 63);
    EXPECT_EQ(charging.mac->minutesToFull, 47);
    EXPECT_EQ(charging.devices, base.devices);

    EXPECT_TRUE(WidgetRender::noDevicesVariant(base).devices.isEmpty());

    // Without a Mac part the variants leave the snapshot as it is.
    WidgetSnapshot macless = base;
    // Resets a copy, so the shared sample keeps its Mac part.
    macless.mac.reset();
    EXPECT_EQ(WidgetRender::lowVariant(macless, kWidgetNow), macless);
    EXPECT_EQ(WidgetRender::chargingVariant(macless), macless);
    EXPECT_EQ(WidgetRender::noDevicesVariant(macless), macless);
}

TEST(WidgetRender, SheetAndWebSheetSizes) {
    const QImage sheet = WidgetRender::widgetSheet(WidgetSnapshot::sample(), kWidgetNow);
    EXPECT_EQ(sheet.size(), QSize(1200, 1940));
    // The size is in pixels: at a ratio of 2 the sheet measures 600 × 970 points.
    EXPECT_EQ(sheet.devicePixelRatio(), 2);
    EXPECT_EQ(sheet.pixelColor(2, 2).alpha(), 255) << "an opaque backdrop";

    const QImage web = WidgetRender::webWidgetSheet(WidgetSnapshot::sample(), kWidgetNow);
    EXPECT_EQ(web.size(), QSize(1332, 1314));
    EXPECT_EQ(web.devicePixelRatio(), 3);
    // A transparent margin of 40 points around the cards, the cards themselves opaque.
    EXPECT_EQ(web.pixelColor(3 * 39, 3 * 100).alpha(), 0);
    EXPECT_EQ(web.pixelColor(3 * 200, 3 * 39).alpha(), 0);
    EXPECT_EQ(web.pixelColor(3 * 200, 3 * 42).alpha(), 255);
    EXPECT_EQ(web.pixelColor(3 * 403, 3 * 100).alpha(), 255);
    // The sheet is 1332 / 3 = 444 points wide, so the right margin starts at 444 − 40 = 404: point
    // 403 is still card and 405 already margin.
    EXPECT_EQ(web.pixelColor(3 * 405, 3 * 100).alpha(), 0);
}

}  // namespace
