// The panel's Insights page on the simulated laptop: the live reading, and the history and heat log
// as the monitor records them from it.
#include "approved_image.h"
#include "battery/battery_monitor.h"
#include "event_wait.h"
#include "panel/content_areas.h"
#include "panel/hosting_view.h"
#include "panel/popover_view.h"
#include "panel/refresh_coordinator.h"
#include "panel/tab_scroll_view.h"
#include "panel/view_tab_page.h"
#include "platform/defaults.h"
#include "platform/platform_version.h"
#include "power/sleep_drain_detective.h"
#include "tabs/insights_export_area.h"
#include "tabs/insights_view.h"
#include "tabs/view_render_support.h"
#include "test_support.h"

#include <QScrollBar>

#include <cstdio>

#include <gtest/gtest.h>
#include "test_paths.h"

namespace {

// As in the program, the system's own maximum-capacity figure (89 %) reaches the reading once the
// profiler has answered; the gap to the gauge's 85 % then brings the Benchmark card's note.
bool waitForTheSystemFigure(BatteryMonitor& monitor) {
    return waitFor(
        [&] { return monitor.snapshot() && monitor.snapshot()->appleMaximumCapacityPercent == 89; });
}

TEST(InsightsPageOnTheSimulatedLaptop, TheLiveBatteryAndItsRecords) {
    ScopedLocale english(kEnglish);
    BatteryMonitor monitor;
    ASSERT_TRUE(waitForTheSystemFigure(monitor));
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
    picture.save(testpaths::buildDir() + "/insights-sim.png");

    view->reveal(QString("/downloads/report.png"));
    page->setActive(false);
    EXPECT_FALSE(view->exportedURL());
}

// The stable panel's scroll-reset check needs a pane that can scroll: the Insights tab of this
// laptop stands at least 40 pt taller than its viewport.
TEST(InsightsPageOnTheSimulatedLaptop, TallerThanTheStableViewport) {
    ScopedLocale english(kEnglish);
    ScopedPlatformVersion version(27);
    BatteryMonitor monitor;
    ASSERT_TRUE(waitForTheSystemFigure(monitor));
    SleepDrainDetective sleep(QString(), Defaults::suite("insights-page-sim"));
    RefreshCoordinator coordinator;
    Defaults store = Defaults::suite("insights-page-sim-panel");
    PopoverView::Services services;
    services.monitor = &monitor;
    services.sleepDrain = &sleep;
    services.coordinator = &coordinator;
    HostingView host(std::make_unique<PopoverView>(services, store), HostingView::Sizing::None);
    host.resize(400, static_cast<int>(PopoverView::kStableHeight));
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.show();
    auto* view = static_cast<PopoverView*>(host.rootView());
    view->selectTab(PopoverView::Tab::Insights);
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    auto* area = view->findChild<StableContentArea*>();
    ASSERT_NE(area, nullptr);
    TabScrollView* viewport = area->viewport(PopoverView::Tab::Insights);
    ASSERT_NE(viewport, nullptr);
    const int viewportHeight = viewport->viewport()->height();
    const double contentHeight = viewport->contentHeight();
    std::printf("Insights tab: content %.1f pt in a viewport of %d pt\n", contentHeight, viewportHeight);
    EXPECT_GE(contentHeight - viewportHeight, 40);
    EXPECT_GE(viewport->verticalScrollBar()->maximum(), 40);
    store.removePersistentDomain();
}

}  // namespace
