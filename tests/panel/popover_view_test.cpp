/*
 * Checks PopoverView, the panel's root view: how its tabs map to refresh tabs and names, where it
 * starts, and what selections, notifications, swipes and closing do to it. Most tests build a root
 * from PanelFixture and drive it through the view or the fixture's RefreshCoordinator, because a
 * selection goes from the view to the coordinator and a close comes back the other way. The
 * parameterized tests run on both paths, chosen by the scoped platform version, which has to be
 * set before the view is made. Tests that depend on visibility or geometry first lay the tree out
 * off screen.
 */
#include "panel/popover_view.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_scanner.h"
#include "devices/device_watch.h"
#include "devices/mobile_device_bridge.h"
#include "panel/content_areas.h"
#include "panel/hosting_view.h"
#include "panel/panel_test_support.h"
#include "panel/popover_footer.h"
#include "panel/swipe_hint.h"
#include "panel/tab_page.h"
#include "panel/tab_scroll_view.h"
#include "panel/view_tab_page.h"
#include "platform/manual_scheduler.h"
#include "platform/notification_center.h"
#include "platform/platform_version.h"
#include "settings/alert_settings.h"
#include "tabs/devices_overview_card_view.h"
#include "tabs/devices_tab_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QUuid>
#include <QWheelEvent>

namespace {

using Tab = PopoverView::Tab;

// An index from one order must not be used in another: History is third as declared but fourth on
// screen. The refresh order is the screen order with Other added at the end. Names do not follow
// the enumerators either: ThisMac is titled Battery and has the raw name mac, and Charge is titled
// Power and has the raw name power.
TEST(PopoverViewTabsTest, ThreeOrdersAndTheirMappingByName) {
    EXPECT_EQ(PopoverView::allTabs(),
              (QList<Tab>{Tab::ThisMac, Tab::Apps, Tab::History, Tab::Devices, Tab::Charge, Tab::Insights}));
    EXPECT_EQ(PopoverView::tabOrder(),
              (QList<Tab>{Tab::ThisMac, Tab::Apps, Tab::Devices, Tab::History, Tab::Insights, Tab::Charge}));
    EXPECT_EQ(RefreshTabs::all(),
              (QList<RefreshTab>{RefreshTab::Mac, RefreshTab::Apps, RefreshTab::Devices, RefreshTab::History,
                                 RefreshTab::Insights, RefreshTab::Power, RefreshTab::Other}));
    struct Case {
        Tab tab;
        const char* title;
        RefreshTab refresh;
        const char* raw;
    };
    const Case cases[] = {
        {Tab::ThisMac, "Battery", RefreshTab::Mac, "mac"},
        {Tab::Apps, "Apps", RefreshTab::Apps, "apps"},
        {Tab::History, "History", RefreshTab::History, "history"},
        {Tab::Devices, "Devices", RefreshTab::Devices, "devices"},
        {Tab::Charge, "Power", RefreshTab::Power, "power"},
        {Tab::Insights, "Insights", RefreshTab::Insights, "insights"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PopoverView::title(c.tab), c.title);
        EXPECT_EQ(PopoverView::refreshTab(c.tab), c.refresh) << c.title;
        EXPECT_EQ(RefreshTabs::rawValue(c.refresh), c.raw);
        EXPECT_EQ(RefreshTabs::fromRaw(c.raw), c.refresh);
        EXPECT_EQ(PopoverView::stableAnchorName(c.tab), QString("stable-scroll-top-") + c.raw);
    }
    // No tab of the view maps to Other, so the loop above does not reach it.
    EXPECT_EQ(RefreshTabs::fromRaw("other"), RefreshTab::Other);
    // Raw names match exactly. Case and spaces count, and the enumerators' own names, charge and
    // thisMac, are refused.
    for (const char* bad : {"Mac", "", "charge", "thisMac", " mac"})
        EXPECT_FALSE(RefreshTabs::fromRaw(bad)) << bad;
}

// The word after --shottab is read as a refresh tab's raw name, so power gives Charge, while
// charge, a capitalised History or a missing word falls back to ThisMac. Once the panel has been
// closed the argument no longer counts.
TEST(PopoverViewTabsTest, InitialTabFollowsShotTabUntilTheFirstClose) {
    struct Case {
        QStringList arguments;
        bool closedOnce;
        Tab expected;
    };
    const Case cases[] = {
        {{"kestrin"}, false, Tab::ThisMac},
        {{"kestrin", "--shottab", "history"}, false, Tab::History},
        {{"kestrin", "--shottab", "history"}, true, Tab::ThisMac},
        {{"kestrin", "--shottab", "apps"}, false, Tab::Apps},
        {{"kestrin", "--shottab", "power"}, false, Tab::Charge},
        {{"kestrin", "--shottab", "devices"}, false, Tab::Devices},
        {{"kestrin", "--shottab", "insights"}, false, Tab::Insights},
        {{"kestrin", "--shottab", "charge"}, false, Tab::ThisMac},
        {{"kestrin", "--shottab", "History"}, false, Tab::ThisMac},
        {{"kestrin", "--shottab"}, false, Tab::ThisMac},
        // The first occurrence decides.
        {{"kestrin", "--shottab", "apps", "--shottab", "power"}, false, Tab::Apps},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PopoverView::initialTab(c.arguments, c.closedOnce), c.expected)
            << c.arguments.join(' ').toStdString();
    }
}

// The number is a position in tabOrder(), not in allTabs(): 2 gives Devices, where the declared
// order would give History. Only integers from 0 to 5 are taken; a string or a double is refused
// even when it holds 2.
TEST(PopoverViewTabsTest, QaSelectTakesAnIntegerPositionOfTheDisplayOrder) {
    EXPECT_EQ(PopoverView::qaSelectTarget(QVariant(2)), Tab::Devices);
    EXPECT_EQ(PopoverView::qaSelectTarget(QVariant(0)), Tab::ThisMac);
    EXPECT_EQ(PopoverView::qaSelectTarget(QVariant(5)), Tab::Charge);
    EXPECT_EQ(PopoverView::qaSelectTarget(QVariant(qint64(3))), Tab::History);
    for (const QVariant& bad :
         {QVariant(6), QVariant(-1), QVariant(QString("2")), QVariant(2.0), QVariant()}) {
        EXPECT_FALSE(PopoverView::qaSelectTarget(bad)) << bad.toString().toStdString();
    }
}

// Steps follow the order on screen and do not wrap: Apps leads right to Devices, and a step past
// either end has no target.
TEST(PopoverViewTabsTest, StepsStopAtBothEnds) {
    EXPECT_FALSE(PopoverView::stepTarget(Tab::ThisMac, -1));
    EXPECT_FALSE(PopoverView::stepTarget(Tab::Charge, +1));
    EXPECT_EQ(PopoverView::stepTarget(Tab::ThisMac, +1), Tab::Apps);
    EXPECT_EQ(PopoverView::stepTarget(Tab::Apps, +1), Tab::Devices);
    EXPECT_EQ(PopoverView::stepTarget(Tab::History, -1), Tab::Devices);
    EXPECT_EQ(PopoverView::stepTarget(Tab::Insights, +1), Tab::Charge);
}

// The measured height is used as it is and cut at 520. The 300 stands in for zero alone and is not
// a minimum, as 4 stays 4.
TEST(PopoverViewTabsTest, ClassicContentAreaHeight) {
    const std::pair<double, double> cases[] = {{0, 300}, {4, 4}, {180, 180}, {520, 520}, {800, 520}};
    for (auto [measured, area] : cases) EXPECT_EQ(PopoverView::contentAreaHeight(measured), area) << measured;
}

// A page as tall as its width makes it, a fixed area in rows of that width, noting each width it
// is measured at.
class AreaPage : public TabPage {
public:
    // Divides evenly by both widths the test uses, 100 high at 368 and 200 at 184, so the integer
    // division loses nothing.
    static constexpr int kArea = 36800;
    // Mutable because heightForWidth is const and still has to note its calls.
    mutable QList<int> widthsMeasured;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        widthsMeasured.append(width);
        // A width of zero is counted as 1, which keeps the division defined.
        return kArea / std::max(1, width);
    }
};

// A new scroll view, sized but not shown yet, measures its page at the width it was given, not at
// the one its viewport was made with.
TEST(TabScrollViewTest, MeasuresItsPageAtItsOwnWidthBeforeItShows) {
    auto* page = new AreaPage;
    TabScrollView view(page, QString());
    const double padding = 2 * PopoverView::kContentPadding;
    // Halving the width doubles the page's height, so a height kept from the first size would fail
    // the second round.
    for (int width : {368, 184}) {
        view.resize(width, 200);
        EXPECT_EQ(view.contentHeight(), AreaPage::kArea / width + padding) << width;
    }
    // Had the view been shown on the way, the heights above would say nothing about the time
    // before it shows.
    EXPECT_FALSE(view.isVisible());
    // One measurement at a width in between fails here, even where the final height came out
    // right.
    for (int width : page->widthsMeasured) EXPECT_TRUE(width == 368 || width == 184) << width;
}

class PopoverViewTest : public ::testing::TestWithParam<bool> {
protected:
    bool stable() const { return GetParam(); }
    // Declared before the fixture, so it is set first and restored last; the views are locals of
    // the tests and live wholly within it.
    ScopedPlatformVersion version{GetParam() ? 27 : 26};
    PanelFixture fixture;
};

TEST_P(PopoverViewTest, SelectionReportsOnlyRealChanges) {
    auto view = fixture.makeRoot();
    ASSERT_EQ(view->isStable(), stable());
    // Selections show up in the coordinator's tab() only while it is open.
    fixture.coordinator.markOpened(RefreshTab::Mac);
    int changes = 0;
    fixture.coordinator.onTabChange = [&](RefreshTab) { ++changes; };

    view->selectTab(Tab::ThisMac);  // already selected
    EXPECT_EQ(changes, 0);
    // No change happened, so the direction is still the forward one it started with.
    EXPECT_TRUE(view->slideForward());

    view->selectTab(Tab::History);
    EXPECT_EQ(view->tab(), Tab::History);
    EXPECT_TRUE(view->slideForward());
    EXPECT_EQ(fixture.coordinator.tab(), RefreshTab::History);

    // Devices comes before History on screen although it is declared after it.
    view->selectTab(Tab::Devices);
    EXPECT_FALSE(view->slideForward());
    EXPECT_EQ(fixture.coordinator.tab(), RefreshTab::Devices);
    // Three calls but two reports, as the first call named the tab already selected.
    EXPECT_EQ(changes, 2);
}

TEST_P(PopoverViewTest, NotificationsSelectTabs) {
    auto view = fixture.makeRoot();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(PopoverView::kQaSelectTabNotification, QVariant(2));
    EXPECT_EQ(view->tab(), Tab::Devices);
    // Out of range, of the wrong type and without a value: each is ignored and the tab stays. The
    // integer 4 below is accepted, so the string fails for its type and not for its number.
    center.post(PopoverView::kQaSelectTabNotification, QVariant(9));
    center.post(PopoverView::kQaSelectTabNotification, QVariant("4"));
    center.post(PopoverView::kQaSelectTabNotification);
    EXPECT_EQ(view->tab(), Tab::Devices);
    center.post(PopoverView::kQaSelectTabNotification, QVariant(4));
    EXPECT_EQ(view->tab(), Tab::Insights);
    center.post(PopoverView::kOpenDevicesTabNotification);
    EXPECT_EQ(view->tab(), Tab::Devices);
    // While closed the coordinator only records the tab.
    EXPECT_EQ(fixture.coordinator.tab(), RefreshTab::Other);
    EXPECT_EQ(fixture.coordinator.lastTab(), RefreshTab::Devices);
}

// The Devices page is the devices tab on the container's own sources and the shared device watch,
// active while its page is; the devices card's click brings it up.
TEST_P(PopoverViewTest, DevicesPageReadsTheContainersSourcesAndTheCardSelectsIt) {
    // The page keeps pointers to these sources, so they are declared before it and destroyed after
    // it.
    ManualClock clock;
    ManualUptime uptime{100};
    ManualScheduler scheduler{clock, uptime};
    MobileDeviceBridge bridge{scheduler};
    DeviceScanner usb{scheduler};
    BluetoothScanner bluetooth;
    AlertSettings alerts{fixture.store};
    PopoverView::Services services = fixture.services();
    services.bridge = &bridge;
    services.scanner = &usb;
    services.bluetooth = &bluetooth;
    services.alerts = &alerts;

    // The caller owns the page that tabContent returns.
    std::unique_ptr<TabPage> page(PopoverView::tabContent(Tab::Devices, services));
    auto* viewPage = qobject_cast<ViewTabPage*>(page.get());
    ASSERT_NE(viewPage, nullptr);
    auto* devices = qobject_cast<DevicesTabView*>(viewPage->view());
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(devices->sources().bridge, &bridge);
    EXPECT_EQ(devices->sources().scanner, &usb);
    EXPECT_EQ(devices->sources().bluetooth, &bluetooth);
    EXPECT_EQ(devices->sources().watch, &DeviceWatch::shared());
    EXPECT_EQ(devices->sources().listener, &DeviceWatch::shared().listener());
    EXPECT_EQ(devices->sources().alerts, &alerts);
    // Building the page does not start the devices tab; the page passes its own active state on to
    // the view inside it.
    EXPECT_FALSE(devices->isActive());
    page->setActive(true);
    EXPECT_TRUE(devices->isActive());

    // This view is made with the fixture's plain services, and the card's static call is given no
    // view, so the switch depends on neither the page nor the sources above.
    auto view = fixture.makeRoot();
    ASSERT_EQ(view->tab(), Tab::ThisMac);
    DevicesOverviewCardView::postOpenDevicesTab();
    EXPECT_EQ(view->tab(), Tab::Devices);
}

TEST_P(PopoverViewTest, FirstSuccessfulSwipeHidesTheHintForGood) {
    auto view = fixture.makeRoot();
    auto* hint = view->findChild<SwipeHint*>();
    ASSERT_NE(hint, nullptr);
    // The view is never shown here, so isVisible() would be false in any case; isHidden() tells
    // whether the hint itself was hidden.
    EXPECT_FALSE(hint->isHidden());

    // A step that finds no target is not a swipe, so it must not use up the hint.
    view->step(-1);  // past the left end
    EXPECT_EQ(view->tab(), Tab::ThisMac);
    EXPECT_FALSE(view->hasSwipedTabs());

    view->step(+1);
    EXPECT_EQ(view->tab(), Tab::Apps);
    EXPECT_TRUE(view->hasSwipedTabs());
    EXPECT_TRUE(hint->isHidden());  // not on screen, so it goes at once

    // Both views use the fixture's one settings store, which is how the first view's swipe reaches
    // the second. Each test has a store of its own, so the hint starts out shown again.
    auto again = fixture.makeRoot();
    auto* laterHint = again->findChild<SwipeHint*>();
    ASSERT_NE(laterHint, nullptr);
    EXPECT_TRUE(laterHint->isHidden());
}

// The hint swings a few times at each opening of the panel, then rests where it rested before.
TEST(SwipeHintTest, SwingsAFewTimesAtEachOpeningThenRests) {
    SwipeHint hint(true);
    hint.resize(hint.sizeHint() + QSize(20, 0));
    hint.show();
    ASSERT_TRUE(hint.isRocking());
    QAbstractAnimation* swings = hint.rockAnimation();
    ASSERT_NE(swings, nullptr);
    // Each swing lasts two periods.
    EXPECT_EQ(swings->totalDuration(), SwipeHint::kRockSwings * 2 * SwipeHint::kRockPeriodMs);

    // Reaching the total duration stops a Qt animation, so the test need not wait for it.
    swings->setCurrentTime(swings->totalDuration());  // the last swing ends
    EXPECT_FALSE(hint.isRocking());
    // The resting offset is -kRock, not zero.
    EXPECT_EQ(hint.offset(), -SwipeHint::kRock);
    hint.hide();
    hint.show();  // shown again in the same opening: it stays at rest
    EXPECT_FALSE(hint.isRocking());

    // A new round starts when the panel goes from closed to open; hiding and showing the hint is
    // not enough.
    hint.setPopoverOpen(false);
    hint.setPopoverOpen(true);  // the next opening swings again
    EXPECT_TRUE(hint.isRocking());
    // Closing during a swing brings the hint to the same resting offset, so it is not left part of
    // the way.
    hint.setPopoverOpen(false);
    EXPECT_FALSE(hint.isRocking());
    EXPECT_EQ(hint.offset(), -SwipeHint::kRock);
}

TEST_P(PopoverViewTest, ClosingReturnsToTheMacTab) {
    auto view = fixture.makeRoot();
    fixture.coordinator.markOpened(RefreshTab::Mac);
    view->selectTab(Tab::Insights);
    // The close is told to the coordinator alone, and the view follows it.
    fixture.coordinator.markClosed();
    EXPECT_EQ(view->tab(), Tab::ThisMac);
    // Selecting ThisMac from Insights would be a move backwards; closing puts the direction back
    // to forward instead.
    EXPECT_TRUE(view->slideForward());
    EXPECT_TRUE(PopoverView::closedOnce());
    EXPECT_EQ(PopoverView::initialTab({"kestrin", "--shottab", "history"}, PopoverView::closedOnce()),
              Tab::ThisMac);
}

// A two-finger swipe over the panel moves one tab per gesture; a mouse wheel does not.
TEST_P(PopoverViewTest, TrackpadSwipesStepThroughTheTabs) {
    QWidget window;
    // Released because the window, as its parent, deletes the view.
    auto* view = fixture.makeRoot().release();
    view->setParent(&window);
    window.resize(view->sizeHint());
    layOutOffscreen(&window);
    // The events are sent to a child, as when the pointer is over something in the panel, and the
    // view has to act on them all the same.
    QWidget* target = view->findChild<SwipeHint*>();
    ASSERT_NE(target, nullptr);
    auto wheel = [&](QPoint pixels, Qt::ScrollPhase phase) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), pixels, pixels * 2, Qt::NoButton, Qt::NoModifier,
                          phase, false);
        return QApplication::sendEvent(target, &event) && event.isAccepted();
    };
    // The deltas add up to -20, -45 and -105, and the momentum takes them to -185, yet the gesture
    // stops at Apps and does not go on to Devices.
    wheel({-20, 0}, Qt::ScrollBegin);
    wheel({-25, 0}, Qt::ScrollUpdate);
    wheel({-60, 0}, Qt::ScrollUpdate);
    wheel({-80, 0}, Qt::ScrollMomentum);
    EXPECT_EQ(view->tab(), Tab::Apps);
    // The end of the gesture allows the next one to step again. There 50 pixels in the first event
    // are enough, and the opposite sign leads back.
    wheel({0, 0}, Qt::ScrollEnd);
    wheel({50, 0}, Qt::ScrollBegin);
    EXPECT_EQ(view->tab(), Tab::ThisMac);
    wheel({0, 0}, Qt::ScrollEnd);
    // A mouse wheel has no pixel deltas.
    QWheelEvent mouse(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(-240, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Its angle delta of -240 is sideways, so the tab would move to Apps if angle deltas were
    // counted.
    QApplication::sendEvent(target, &mouse);
    EXPECT_EQ(view->tab(), Tab::ThisMac);
}

// The names mark in the results which path a failure belongs to, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(BothPaths, PopoverViewTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Stable" : "Classic"; });

TEST(StablePopoverViewTest, KeepsItsFrameAndSixViewportsWhateverTheTab) {
    ScopedPlatformVersion version(27);
    PanelFixture fixture;
    HostingView host(fixture.makeRoot(), HostingView::Sizing::None);
    // The room the stable panel gives its host: 664 high less the 11 of the arrow band.
    host.resize(400, 653);
    // A widget counts as visible only when its ancestors are shown, so the visibility checks below
    // need the tree shown, though not on screen.
    layOutOffscreen(&host);
    auto* view = static_cast<PopoverView*>(host.rootView());
    auto* column = view->findChild<QWidget*>("popover-column");
    ASSERT_NE(column, nullptr);
    auto* area = view->findChild<StableContentArea*>();
    ASSERT_NE(area, nullptr);
    // Each of the six selections checks all six viewports: they exist side by side from the start,
    // and a change of tab only moves which one is visible and enabled. Disabling the others keeps
    // input and focus out of them.
    for (Tab tab : PopoverView::tabOrder()) {
        view->selectTab(tab);
        EXPECT_EQ(column->size(), QSize(400, 653));
        for (Tab other : PopoverView::tabOrder()) {
            TabScrollView* viewport = area->viewport(other);
            ASSERT_NE(viewport, nullptr);
            EXPECT_EQ(viewport->isVisible(), other == tab);
            EXPECT_EQ(viewport->isEnabled(), other == tab);
            ASSERT_NE(viewport->anchor(), nullptr);
            EXPECT_EQ(viewport->anchor()->objectName(), PopoverView::stableAnchorName(other));
        }
    }
}

TEST(StablePopoverViewTest, PagesAreActiveOnlyWhenShownInAnOpenPanel) {
    ScopedPlatformVersion version(27);
    PanelFixture fixture;
    auto view = fixture.makeRoot();
    auto* area = view->findChild<StableContentArea*>();
    ASSERT_NE(area, nullptr);
    // Collects every active page, so comparing with a list of one tab also rules out a second page
    // left active.
    auto activePages = [&] {
        QList<Tab> active;
        for (Tab tab : PopoverView::tabOrder()) {
            if (area->viewport(tab)->page()->isActive()) active.append(tab);
        }
        return active;
    };
    // ThisMac is selected already, but selection without an open panel makes no page active.
    EXPECT_TRUE(activePages().isEmpty());
    fixture.coordinator.markOpened(RefreshTab::Mac);
    EXPECT_EQ(activePages(), QList<Tab>{Tab::ThisMac});
    view->selectTab(Tab::Apps);
    EXPECT_EQ(activePages(), QList<Tab>{Tab::Apps});
    // Closing also selects ThisMac again, and that must not make its page active.
    fixture.coordinator.markClosed();
    EXPECT_TRUE(activePages().isEmpty());
}

TEST(StablePopoverViewTest, ALeftTabReturnsToItsTop) {
    ScopedPlatformVersion version(27);
    PanelFixture fixture;
    HostingView host(fixture.makeRoot(), HostingView::Sizing::None);
    host.resize(400, 653);
    layOutOffscreen(&host);
    auto* view = static_cast<PopoverView*>(host.rootView());
    auto* area = view->findChild<StableContentArea*>();
    TabScrollView* mac = area->viewport(Tab::ThisMac);
    // Give the Mac page something to scroll.
    mac->page()->setMinimumHeight(2000);
    // The new minimum height reaches the scroll bar's range through posted layout requests, which
    // have to run before the bar is moved.
    settleLayouts();
    // With a maximum of zero the bar would cut 300 down to 0, and the last check would pass
    // without any scrolling.
    ASSERT_GT(mac->verticalScrollBar()->maximum(), 0);
    mac->verticalScrollBar()->setValue(300);
    view->selectTab(Tab::Apps);
    view->selectTab(Tab::ThisMac);
    // Read after coming back, so the reset may happen on leaving the tab or on returning to it.
    EXPECT_EQ(mac->verticalScrollBar()->value(), 0);
}

}  // namespace

namespace {

TEST(PopoverViewFooterTest, TheUpdateButtonAsksTheServicesAndFollowsTheirAnswer) {
    PanelFixture fixture;
    PopoverView::Services services = fixture.services();
    int checks = 0;
    // This answer sets the button's first state. Later ones come through setCanCheckForUpdates,
    // and the click after it goes through although this function still says false.
    services.canCheckForUpdates = [] { return false; };
    services.checkForUpdates = [&] { ++checks; };
    // Made directly because makeRoot() would use the fixture's services without these two
    // functions.
    PopoverView view(services, fixture.store);
    auto* footer = view.findChild<PopoverFooter*>();
    ASSERT_NE(footer, nullptr);
    EXPECT_FALSE(footer->checkButton()->isEnabled()) << "the first answer";
    view.setCanCheckForUpdates(true);
    footer->checkButton()->click();
    EXPECT_EQ(checks, 1);
    view.setCanCheckForUpdates(false);
    // Qt ignores click() on a disabled button, so the count stays at 1.
    footer->checkButton()->click();
    EXPECT_EQ(checks, 1);
}

TEST(PopoverViewFooterTest, WithoutAnUpdateChannelThereIsNoUpdateButton) {
    PanelFixture fixture;
    for (const bool channel : {false, true}) {
        PopoverView::Services services = fixture.services();
        // True in both rounds, so the channel alone decides: being able to check does not bring
        // the button back without one.
        services.canCheckForUpdates = [] { return true; };
        services.hasUpdateChannel = channel;
        PopoverView view(services, fixture.store);
        auto* footer = view.findChild<PopoverFooter*>();
        ASSERT_NE(footer, nullptr);
        EXPECT_EQ(footer->checkButton()->isHidden(), !channel);
    }
}

}  // namespace
