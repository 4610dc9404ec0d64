// The panel's Insights page on the simulated laptop: the live reading, and the history and heat log
// as the monitor records them from it.
#include "approved_image.h"
#include "battery/battery_monitor.h"
#include "panel/popover_view.h"
#include "panel/view_tab_page.h"
#include "platform/defaults.h"
#include "power/sleep_drain_detective.h"
#include "tabs/insights_export_area.h"
#include "tabs/insights_view.h"
#include "tabs/view_render_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(InsightsPageOnTheSimulatedLaptop, TheLiveBatteryAndItsRecords) {
    ScopedLocale english(kEnglish);
    BatteryMonitor monitor;
    ASSERT_TRUE(monitor.snapshot());
    SleepDrainDetective sleep(QString(), Defaults::suite("insights-page-sim"));

    PopoverView::Services services;
    services.monitor = &monitor;
    services.sleepDrain = &sleep;
    std::unique_ptr<TabPage> page(PopoverView::tabContent(PopoverView::Tab::Insights, services));
    auto* view = qobject_cast<InsightsView*>(static_cast<ViewTabPage*>(page.get())->view());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isActive());
    page->setActive(true);
    EXPECT_TRUE(view->isActive());
    const QImage picture = renderView(*page, 368, Appearance::Dark);

    EXPECT_EQ(monitor.store().samples().size(), 1) << "today's sample, recorded from the reading";
    EXPECT_TRUE(monitor.heatLog().events().isEmpty()) << "the pack is at 29.5 °C";
    EXPECT_TRUE(view->exportArea()->exportButton()->isEnabled());
    EXPECT_NE(view->findChild<QWidget*>("insights-benchmark"), nullptr);
    EXPECT_TRUE(view->findChild<QWidget*>("insights-benchmark")->isVisible());
    expectMatchesApproved(picture, "panel/insights-sim");
    picture.save(QString(KESTRIN_BUILD_DIR) + "/insights-sim.png");

    view->reveal(QString("/downloads/report.png"));
    page->setActive(false);
    EXPECT_FALSE(view->exportedURL());
}

}  // namespace
