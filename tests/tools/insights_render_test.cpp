/*
 * Draws the app icon in several styles and the insights tab in two states, then judges the images
 * by a few telling pixels instead of comparing whole pictures. The icon test needs only a style.
 * The tab test builds a monitor and a sleep detective on files in a temporary folder and passes
 * them to both renders, so the second starts from whatever the first left in them. The light
 * appearance comes from a global flag that the test sets and puts back.
 */
#include "battery/battery_monitor.h"
#include "platform/defaults.h"
#include "power/sleep_drain_detective.h"
#include "tools/render/icon_render.h"
#include "tools/render/insights_render.h"
#include "ui/render_flags.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(IconRender, EachLookOnATransparentCanvas) {
    struct Case {
        IconStyle style;
        std::function<bool(const QColor&)> background;  // the body's colour left of the glyph
    };
    // Grey means the three channels lie close together: (120, 125, 140) spreads over 20 and
    // passes, (100, 110, 130) spreads over 30 and doesn't.
    const auto grey = [](const QColor& c) {
        return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) <= 25;
    };
    const Case cases[] = {
        {IconStyle::Graphite, grey},
        {IconStyle::Macbook, grey},
        {IconStyle::Ring, [](const QColor& c) { return c.blue() > c.red() + 80; }},
        {IconStyle::Eclipse, [](const QColor& c) { return c.blue() > c.red() && c.red() > c.green(); }},
        {IconStyle::Premium, [](const QColor& c) { return c.blue() >= 200 && c.red() > c.green(); }},
    };
    for (const Case& c : cases) {
        const QImage image = IconRender::iconImage(c.style);
        const QString name = IconStyles::rawValue(c.style);
        ASSERT_EQ(image.size(), QSize(2048, 2048)) << name.toStdString();
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << name.toStdString();
        const QColor body = image.pixelColor(260, 1024);
        EXPECT_TRUE(c.background(body)) << name.toStdString() << ": " << body.name().toStdString();
        // The body's shadow falls into the margin below it, not above.
        EXPECT_GT(image.pixelColor(1024, 1960).alpha(), image.pixelColor(1024, 88).alpha()) << name.toStdString();
    }
}

TEST(InsightsRender, WornAndLightTabsInTheFrame) {
    // Declared before the monitor, so the folder is removed only after the stores in it are gone.
    QTemporaryDir folder;
    BatteryMonitor::Dependencies dependencies;
    dependencies.store = std::make_unique<HistoryStore>(folder.filePath("history.json"));
    dependencies.heatLog = std::make_unique<HeatEventLog>(folder.filePath("heatlog.json"));
    dependencies.timeline = std::make_unique<TimelineStore>(folder.filePath("timeline.jsonl"));
    BatteryMonitor monitor(std::move(dependencies));
    // Has a file and a settings suite of its own for this test.
    SleepDrainDetective sleep(folder.filePath("sleepdrain.json"), Defaults::suite("insights-render-test"));
    const Date now = Date::now();

    const QImage worn = InsightsRender::insightsImage(monitor, monitor.heatLog(), sleep, QString("wornheld"), now);
    EXPECT_EQ(worn.width(), 800);
    // Fatal, because the next line dereferences the optional snapshot.
    ASSERT_TRUE(monitor.snapshot());
    EXPECT_EQ(monitor.snapshot()->cycleCount, 673) << "frozen on the worn battery";
    EXPECT_TRUE(monitor.store().samples().isEmpty()) << "the worn history is not stored";

    // The flag is global, so it goes back to false straight after the render; otherwise later
    // renders in this process would be light too.
    RenderFlags::renderLight = true;
    const QImage light = InsightsRender::insightsImage(monitor, monitor.heatLog(), sleep, std::nullopt, now);
    RenderFlags::renderLight = false;
    const QColor corner = light.pixelColor(2, 2);
    EXPECT_NEAR(corner.red(), 238, 2);
    EXPECT_NEAR(corner.green(), 239, 2);
    EXPECT_NEAR(corner.blue(), 243, 2);
}

}  // namespace
