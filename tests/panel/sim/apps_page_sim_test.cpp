// The panel's Apps page on the simulated laptop, with its real data: the running applications,
// the battery and the busiest processes all come from the fixture.
#include "approved_image.h"
#include "battery/battery_monitor.h"
#include "event_wait.h"
#include "panel/popover_view.h"
#include "panel/view_tab_page.h"
#include "power/significant_energy.h"
#include "tabs/apps_view.h"
#include "tabs/view_render_support.h"
#include "test_support.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

TEST(AppsPageOnTheSimulatedLaptop, ApplicationsByEnergyUnderTheEnergyCard) {
    ScopedLocale english(kEnglish);
    BatteryMonitor monitor;
    SignificantEnergy energy;
    energy.start();
    ASSERT_TRUE(waitFor([&] { return !energy.apps().isEmpty(); }));
    energy.pause();
    ASSERT_EQ(energy.apps().size(), 2);
    EXPECT_EQ(energy.apps()[0].name, "Xcode");
    EXPECT_NEAR(energy.apps()[0].impact, 12.0, 1e-9);
    EXPECT_EQ(energy.apps()[1].name, "Safari");

    PopoverView::Services services;
    services.monitor = &monitor;
    services.energy = &energy;
    std::unique_ptr<TabPage> page(PopoverView::tabContent(PopoverView::Tab::Apps, services));
    auto* view = qobject_cast<AppsView*>(static_cast<ViewTabPage*>(page.get())->view());
    ASSERT_NE(view, nullptr);
    page->setActive(true);
    const QImage picture = renderView(*page, 368, Appearance::Light);

    QStringList names;
    for (const OpenApp& app : view->model().apps()) names.append(app.name);
    EXPECT_EQ(names, (QStringList{"Xcode", "Safari", "Mail"}));
    EXPECT_NE(view->model().timer(), nullptr) << "shown in the open panel: sampling";
    EXPECT_EQ(view->headerSubtitle(), "your battery stores ≈69 Wh");
    expectMatchesApproved(picture, "panel/apps-sim");

    // Mail ends when asked: its row goes at the first look after the request.
    const QList<QAbstractButton*> buttons = page->findChildren<QAbstractButton*>("quit-button");
    ASSERT_EQ(buttons.size(), 3);
    buttons.last()->click();
    EXPECT_TRUE(view->model().quitting().contains(530));
    ASSERT_TRUE(waitFor([&] { return view->model().apps().size() == 2; }));
    EXPECT_TRUE(view->model().quitting().isEmpty());

    page->setActive(false);
    EXPECT_EQ(view->model().timer(), nullptr);
}

}  // namespace
