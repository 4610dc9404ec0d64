// The Mac tab as a whole: its two layouts, the slot and sleep-card sections, the details flag,
// the breathing rule, and its picture.
#include "tabs/this_mac_view.h"
#include "approved_image.h"
#include "devices/bluetooth_scanner.h"
#include "platform/motion_preference.h"
#include "power/keep_awake.h"
#include "power/significant_energy.h"
#include "power/stay_awake_fakes.h"
#include "power/wide_awake_rig.h"
#include "tabs/battery_details_card.h"
#include "tabs/charge_hold_notice.h"
#include "tabs/devices_overview_card_view.h"
#include "tabs/fixed_reading_monitor.h"
#include "tabs/keep_awake_card.h"
#include "tabs/mac_header_row.h"
#include "tabs/significant_energy_card.h"
#include "tabs/system_facts_card.h"
#include "tabs/view_render_support.h"
#include "tabs/while_away_card.h"
#include "test_support.h"
#include "ui/render_flags.h"
#include "ui/stat_row.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Builds a reading whose fields agree with one another. Charging and plugged in come from one
// flag, so no reading made here is plugged in without charging.
BatterySnapshot demo(qint64 percent, bool charging) {
    BatterySnapshot s;
    s.percent = percent;
    s.isCharging = charging;
    s.isPluggedIn = charging;
    // Exactly one of the two times is set: 90 minutes to empty on battery, or 60 minutes to full
    // while charging.
    s.timeToEmptyMinutes = charging ? std::nullopt : std::optional<qint64>(90);
    s.timeToFullMinutes = charging ? std::optional<qint64>(60) : std::nullopt;
    s.designCapacitymAh = 8000;
    s.currentMaxCapacitymAh = 7800;
    // One percent of the 7800 mAh maximum is 78 mAh, so 62 percent gives 4836 mAh. Change this
    // factor together with currentMaxCapacitymAh, or charge and percentage disagree.
    s.currentChargemAh = percent * 78;
    s.cycleCount = 187;
    s.serial = QString("PREVIEW");
    s.gaugeName = QString("preview");
    s.temperatureC = 30;
    s.voltageV = 11.6;
    // The sign gives the direction of the current: positive into the battery, negative out of it.
    s.amperageA = charging ? 2.0 : -2.0;
    return s;
}

// The desktop's Reduce Motion, set by the test, counting how often it is asked.
class CountingMotion final : public MotionPreference {
public:
    bool reduce = false;
    // Mutable because the override that counts is const.
    mutable int reads = 0;
    bool reduceMotion() const override {
        ++reads;
        return reduce;
    }
};

// The fixture's clock, counting how often the page asks it the time: each reading of the page asks
// once for each rule that weighs the time.
class CountingClock final : public Clock {
public:
    // Keeps a reference, not a copy, so advancing the fixture's clock moves this one too. The
    // inner clock must outlive it.
    explicit CountingClock(const Clock& inner) : inner_(inner) {}
    mutable int reads = 0;
    Date now() const override {
        ++reads;
        return inner_.now();
    }

private:
    const Clock& inner_;
};

// Members are built in the order they are declared, and that order matters: keep takes the display
// and the rig's scheduler and clock, and sleep takes the monitors' folder and the settings.
class ThisMacViewTest : public ::testing::Test {
protected:
    FixedReadingMonitors monitors;
    WideAwakeRig rig;
    FakeDisplayAwake display;
    KeepAwake keep{display, rig.scheduler, rig.clock};
    std::unique_ptr<WideAwake> wide = rig.make();
    SignificantEnergy energy{[](qint64, double, qsizetype) { return QList<EnergyUser>{}; }, rig.scheduler};
    // A fresh UUID in the suite's name keeps tests from reading one another's stored values, also
    // when several processes run at once.
    Defaults settings = Defaults::suite("this-mac-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    SleepDrainDetective sleep{monitors.folder.filePath("sleepdrain.json"), settings};

    // Runs after a failed assertion too, so neither the stored suite nor the process-wide details
    // flag reaches the next test.
    void TearDown() override {
        settings.removePersistentDomain();
        RenderFlags::renderDetailsOpen = false;
    }

    // Hands out pointers to the fixture's own members, so a page built from them must go before
    // the fixture does; each test keeps its page as a local. An empty reading gives the page
    // without a battery. Bluetooth and motion are not set here; a test that needs them fills them
    // in before building the page.
    ThisMacView::Services services(std::optional<BatterySnapshot> reading) {
        ThisMacView::Services s;
        s.monitor = &monitors.make(reading);
        s.energy = &energy;
        s.keepAwake = &keep;
        s.wideAwake = wide.get();
        s.sleep = &sleep;
        s.defaults = settings;
        s.clock = &monitors.clock;
        return s;
    }
};

TEST_F(ThisMacViewTest, WithoutABatteryTheExplanationKeepAwakeAndFacts) {
    // The second argument is whether the panel starts open. Tests that pass false open it later
    // through setPopoverOpen.
    ThisMacView view(services(std::nullopt), true);
    EXPECT_FALSE(view.hasBatteryLayout());
    EXPECT_NE(view.keepAwakeCard(), nullptr);
    EXPECT_NE(view.factsCard(), nullptr);
    // Null means that the section does not exist in this layout. In the battery layout the hold
    // notice and the sleep card do exist and are merely hidden while their rules do not hold.
    EXPECT_EQ(view.header(), nullptr);
    EXPECT_EQ(view.hero(), nullptr);
    EXPECT_EQ(view.holdNotice(), nullptr);
    EXPECT_EQ(view.energyCard(), nullptr);
    EXPECT_EQ(view.whileAwayCard(), nullptr);
    EXPECT_EQ(view.detailsCard(), nullptr);
    // Shown, the facts card holds its six rows.
    const QImage picture = renderView(view, 368, Appearance::Dark);
    EXPECT_FALSE(picture.isNull());
    // The number of rows alone would also be right for a card that was never laid out; the height
    // shows that the rows were given room.
    EXPECT_GT(view.factsCard()->height(), 100);
    EXPECT_EQ(view.factsCard()->findChildren<StatRow*>().size(), 6);
    for (const StatRow* row : view.factsCard()->findChildren<StatRow*>()) EXPECT_TRUE(row->isVisible());
}

// The battery goes while the page shows (a removable pack taken out): the page becomes the one a
// machine without a battery shows, and the battery page comes back with the battery.
TEST_F(ThisMacViewTest, ABatteryThatGoesWhileShownTurnsThePageIntoTheNoBatteryOne) {
    // Both lambdas below look at this one variable, so resetting it empties the reading and
    // reports the battery gone in one step. It is declared before the monitor and the page because
    // they must not outlive it.
    std::optional<BatterySnapshot> reading = demo(4, false);
    BatteryMonitor::Dependencies dependencies = monitors.dependencies([&reading] { return reading; });
    dependencies.isBatteryGone = [&reading] { return !reading; };
    dependencies.hasBattery = true;
    BatteryMonitor monitor(std::move(dependencies));
    ThisMacView::Services s = services(std::nullopt);
    s.monitor = &monitor;
    ThisMacView view(s, true);
    view.resize(368, view.heightForWidth(368));
    view.show();
    ASSERT_TRUE(view.hasBatteryLayout());

    reading.reset();
    // Changing the variable tells nobody; the refresh makes the monitor read again. No events are
    // processed before the checks, so the page has to change layout within this call.
    monitor.refresh("test");
    EXPECT_FALSE(view.hasBatteryLayout());
    EXPECT_EQ(view.hero(), nullptr);
    ASSERT_NE(view.factsCard(), nullptr);
    EXPECT_TRUE(view.factsCard()->isVisible());
    EXPECT_FALSE(renderView(view, 368, Appearance::Dark).isNull());

    reading = demo(5, true);
    monitor.refresh("test");
    EXPECT_TRUE(view.hasBatteryLayout());
    // The hero is fetched anew, since the change of layout took the earlier one away. Do not keep
    // a card's pointer across such a change.
    ASSERT_NE(view.hero(), nullptr);
    EXPECT_TRUE(view.hero()->isVisible());
    EXPECT_EQ(view.factsCard(), nullptr);
}

TEST_F(ThisMacViewTest, TheSlotShowsTheEnergyCardWithoutDevices) {
    ThisMacView view(services(demo(62, false)), true);
    ASSERT_TRUE(view.hasBatteryLayout());
    EXPECT_NE(view.energyCard(), nullptr);
    const Date now = monitors.clock.now();
    // The rule is static, so it can be tried on lists without building a page: no devices leaves
    // the slot to the energy card, while one phone or one mouse with a battery level takes it.
    EXPECT_FALSE(ThisMacView::slotShowsDevices(DevicesOverviewCard::items({}, {}, std::nullopt, now)));
    const DeviceLevel phone{"p", "iPhone", DeviceLevel::Kind::iPhone, "iphone", 64, false, now};
    EXPECT_TRUE(ThisMacView::slotShowsDevices(DevicesOverviewCard::items({phone}, {}, std::nullopt, now)));
    BTDevice mouse;
    mouse.id = "m";
    mouse.name = "Mouse";
    mouse.battery = 80;
    EXPECT_TRUE(ThisMacView::slotShowsDevices(DevicesOverviewCard::items({}, {mouse}, now, now)));
}

TEST_F(ThisMacViewTest, SleepCardAndHoldNoticeFollowTheirRules) {
    ThisMacView view(services(demo(62, false)), true);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    // isHidden tells whether the widget itself was hidden, whereas isVisible would also depend on
    // its parents being shown.
    EXPECT_TRUE(view.holdNotice()->isHidden());
    EXPECT_TRUE(view.whileAwayCard()->isHidden());
    // Measured while the sleep card is hidden, so the growth checked at the end can come from that
    // card.
    const double before = view.heightForWidth(368);
    SleepDrainDetective::Session session;
    // Woke ten minutes ago after eight hours asleep, in which the charge fell from 90 to 70
    // percent.
    session.wakeAt = monitors.clock.now().addingSeconds(-600);
    session.sleepAt = session.wakeAt.addingSeconds(-8 * 3600);
    session.sleepPercent = 90;
    session.wakePercent = 70;
    sleep.setSessions({session});
    EXPECT_FALSE(view.whileAwayCard()->isHidden());
    EXPECT_GT(view.heightForWidth(368), before);
}

// The page as the panel meets it at each opening: built and shown at once, its sources publishing
// while it shows, hidden at closing and shown again later. A showing right after the page read
// reads nothing again; a later one weighs the time again.
TEST_F(ThisMacViewTest, OpenedClosedAndOpenedAgainItShowsWhatHoldsThen) {
    SleepDrainDetective::Session session;
    // The wake lies 43140 seconds back, one minute short of twelve hours. The 120 seconds added
    // further down make it 43260, just past the limit.
    session.wakeAt = monitors.clock.now().addingSeconds(-(12 * 3600 - 60));
    session.sleepAt = session.wakeAt.addingSeconds(-8 * 3600);
    session.sleepPercent = 90;
    session.wakePercent = 70;
    sleep.setSessions({session});
    CountingClock clock(monitors.clock);
    ThisMacView::Services s = services(demo(62, false));
    s.clock = &clock;

    ThisMacView view(s, false);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    // Taken after the constructor, so the page's first reading is left out of the bound checked
    // below.
    const int built = clock.reads;
    view.show();
    view.setPopoverOpen(true);
    EXPECT_FALSE(view.whileAwayCard()->isHidden()) << "woke 11 h 59 min ago";
    EXPECT_LE(clock.reads - built, 1) << "shown as it was built, the page keeps what it read";

    // The clock stands still here, so the card goes and returns because of the published sessions
    // alone.
    sleep.setSessions({});
    EXPECT_TRUE(view.whileAwayCard()->isHidden());
    sleep.setSessions({session});
    EXPECT_FALSE(view.whileAwayCard()->isHidden());

    view.setPopoverOpen(false);
    view.hide();
    // The time moves while the page is hidden and no source publishes anything, so the showing
    // itself must make the page weigh the sessions again.
    monitors.clock.advance(120);
    view.show();
    view.setPopoverOpen(true);
    EXPECT_TRUE(view.whileAwayCard()->isHidden()) << "shown again 2 min later, the wake is 12 h old";
}

// Reduce Motion is asked once for the page and again only when the desktop says it changed; the
// edge line follows the answer.
TEST_F(ThisMacViewTest, ReduceMotionIsReadOnceAndAgainAtEachChange) {
    CountingMotion motion;
    // The reading must be charging, or there would be no breathing line for the motion setting to
    // take away.
    ThisMacView::Services s = services(demo(62, true));
    s.motion = &motion;
    ThisMacView view(s, false);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    view.setPopoverOpen(true);
    view.setPopoverOpen(false);
    view.setPopoverOpen(true);
    // One reading covers the construction, the showing and three changes of the open state.
    EXPECT_EQ(motion.reads, 1);
    EXPECT_NE(view.hero()->layerLine(), nullptr) << "open, charging, motion allowed: the breathing line";

    motion.reduce = true;
    // Setting the flag alone would go unnoticed; this signal is what makes the page ask a second
    // time.
    Q_EMIT motion.changed();
    EXPECT_EQ(motion.reads, 2);
    EXPECT_EQ(view.hero()->layerLine(), nullptr) << "motion reduced: the painted line";
}

TEST_F(ThisMacViewTest, TheDetailsFlagIsKeptAndRestoredAtClosing) {
    ThisMacView view(services(demo(62, false)), true);
    EXPECT_FALSE(view.showDetails());
    const int collapsed = view.heightForWidth(368);
    view.toggleDetails();
    EXPECT_TRUE(view.showDetails());
    EXPECT_EQ(settings.boolean("batteryDetailsExpanded"), true);
    // Qt posts layout requests instead of handling them at once. They are delivered here so that
    // the height is measured with the details laid out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_GT(view.heightForWidth(368), collapsed + 50);
    view.setPopoverOpen(false);
    EXPECT_TRUE(view.showDetails()) << "left open, it opens expanded";
    EXPECT_FALSE(view.breathe());
    // Another value stored meanwhile (the settings of another panel) wins at closing.
    settings.setBoolean("batteryDetailsExpanded", false);
    // The panel was closed above, so it is opened first to make the next call a real closing, the
    // step at which the stored value is taken up.
    view.setPopoverOpen(true);
    view.setPopoverOpen(false);
    EXPECT_FALSE(view.showDetails());
}

TEST_F(ThisMacViewTest, RenderScenesPinTheDetailsOpenAndStoreNothing) {
    // Set before the page is built, because the details must already be open when it is first
    // asked.
    RenderFlags::renderDetailsOpen = true;
    ThisMacView view(services(demo(62, false)), true);
    EXPECT_TRUE(view.showDetails());
    // Two toggles end where they began, so the check is on whether anything was written at all,
    // whatever the value.
    view.toggleDetails();
    view.toggleDetails();
    EXPECT_FALSE(settings.contains("batteryDetailsExpanded"));
}

TEST_F(ThisMacViewTest, ChargingInTheOpenPanelTheLayerLineBreathes) {
    ThisMacView view(services(demo(62, true)), true);
    ASSERT_NE(view.hero()->layerLine(), nullptr) << "open, charging, motion allowed: the breathing line";
    // breathe() does not report the moving line: it stays false while that line exists, and is
    // true in image renders, which have none.
    EXPECT_FALSE(view.breathe());
    view.setPopoverOpen(false);
    EXPECT_EQ(view.hero()->layerLine(), nullptr) << "closed: the painted line";
    EXPECT_FALSE(view.breathe());
}

TEST_F(ThisMacViewTest, RendersPaintTheEdgeAndBreatheIn) {
    ::RenderFlags::renderingImage = true;
    ThisMacView view(services(demo(62, true)), true);
    // Must run while the rendering flag is still on, since the flag decides between the painted
    // edge and the moving line. TearDown does not reset this flag, so the test does it itself,
    // with no ASSERT in between that could return early.
    view.updateBreathing();
    ::RenderFlags::renderingImage = false;
    EXPECT_EQ(view.hero()->layerLine(), nullptr);
    EXPECT_TRUE(view.breathe());
}

TEST_F(ThisMacViewTest, TheDevicesCardTakesTheSlotWhenThereAreDevices) {
    BluetoothScanner scanner;
    ThisMacView::Services s = services(demo(62, false));
    s.bluetooth = &scanner;
    ThisMacView view(s, true);
    // A scanner that has found nothing leaves the energy card in place; the swap comes with the
    // first list.
    EXPECT_NE(view.energyCard(), nullptr);
    EXPECT_EQ(view.devicesCard(), nullptr);
    BTDevice mouse;
    mouse.id = "m";
    mouse.name = "Mouse";
    mouse.kind = BTDevice::Kind::mouse;
    mouse.battery = 80;
    scanner.injectDevices({mouse});
    ASSERT_NE(view.devicesCard(), nullptr);
    EXPECT_EQ(view.energyCard(), nullptr);
    EXPECT_EQ(view.devicesCard()->items().size(), 1);
    // Shown, and again after a new list: the card's ring row is on screen.
    renderView(view, 368, Appearance::Dark);
    // A copy of the mouse with its own id and name, so it counts as a second device; kind and
    // battery level stay the same.
    BTDevice keyboard = mouse;
    keyboard.id = "k";
    keyboard.name = "Keyboard";
    scanner.injectDevices({mouse, keyboard});
    ASSERT_EQ(view.devicesCard()->items().size(), 2);
    EXPECT_TRUE(view.devicesCard()->isVisible());
    int shownChildren = 0;
    // findChildren goes down through all levels, so widgets nested inside the ring row are counted
    // as well.
    for (const QWidget* child : view.devicesCard()->findChildren<QWidget*>())
        shownChildren += child->isVisible() ? 1 : 0;
    EXPECT_GT(shownChildren, 2) << "the header and the ring row";
}

TEST_F(ThisMacViewTest, DarkOnBatteryAtSixtyTwo) {
    // Fixed before the page is built, so that the texts in the picture do not depend on the
    // machine's language.
    ScopedLocale english(kEnglish);
    ThisMacView view(services(demo(62, false)), true);
    expectMatchesApproved(renderView(view, 368, Appearance::Dark), "tabs/this-mac-62-dark");
}

TEST_F(ThisMacViewTest, LightChargingWithDetailsAndLidClosed) {
    ScopedLocale english(kEnglish);
    // Stored before the page is built, since the page takes its first details state from the
    // settings.
    settings.setBoolean("batteryDetailsExpanded", true);
    // The ASSERTs stand before the rendering flag is switched on, so a failure here cannot leave
    // it on for later tests.
    ASSERT_TRUE(wide->configure(WideAwake::Mode::interactive));
    ASSERT_TRUE(wide->start(0));
    // As the render modes draw it: the painted edge line, breathed in (the breathing line's
    // phase would follow the clock).
    ::RenderFlags::renderingImage = true;
    ThisMacView view(services(demo(62, true)), true);
    view.updateBreathing();
    EXPECT_TRUE(view.showDetails());
    const QImage picture = renderView(view, 368, Appearance::Light);
    ::RenderFlags::renderingImage = false;
    EXPECT_EQ(view.hero()->layerLine(), nullptr);
    expectMatchesApproved(picture, "tabs/this-mac-charging-light");
}

}  // namespace
