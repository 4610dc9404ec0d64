// The Mac tab as a whole: its two layouts, the slot and sleep-card sections, the details flag,
// the breathing rule, and its picture.
#include "tabs/this_mac_view.h"
#include "approved_image.h"
#include "devices/bluetooth_scanner.h"
#include "power/keep_awake.h"
#include "power/significant_energy.h"
#include "power/stay_awake_fakes.h"
#include "power/wide_awake_rig.h"
#include "tabs/battery_details_card.h"
#include "tabs/charge_hold_notice.h"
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

BatterySnapshot demo(qint64 percent, bool charging) {
    BatterySnapshot s;
    s.percent = percent;
    s.isCharging = charging;
    s.isPluggedIn = charging;
    s.timeToEmptyMinutes = charging ? std::nullopt : std::optional<qint64>(90);
    s.timeToFullMinutes = charging ? std::optional<qint64>(60) : std::nullopt;
    s.designCapacitymAh = 8000;
    s.currentMaxCapacitymAh = 7800;
    s.currentChargemAh = percent * 78;
    s.cycleCount = 187;
    s.serial = QString("PREVIEW");
    s.gaugeName = QString("preview");
    s.temperatureC = 30;
    s.voltageV = 11.6;
    s.amperageA = charging ? 2.0 : -2.0;
    return s;
}

class ThisMacViewTest : public ::testing::Test {
protected:
    FixedReadingMonitors monitors;
    WideAwakeRig rig;
    FakeDisplayAwake display;
    KeepAwake keep{display, rig.scheduler, rig.clock};
    std::unique_ptr<WideAwake> wide = rig.make();
    SignificantEnergy energy{[](qint64, double, qsizetype) { return QList<EnergyUser>{}; }, rig.scheduler};
    Defaults settings = Defaults::suite("this-mac-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    SleepDrainDetective sleep{monitors.folder.filePath("sleepdrain.json"), settings};

    void TearDown() override {
        settings.removePersistentDomain();
        RenderFlags::renderDetailsOpen = false;
    }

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
    ThisMacView view(services(std::nullopt), true);
    EXPECT_FALSE(view.hasBatteryLayout());
    EXPECT_NE(view.keepAwakeCard(), nullptr);
    EXPECT_NE(view.factsCard(), nullptr);
    EXPECT_EQ(view.header(), nullptr);
    EXPECT_EQ(view.hero(), nullptr);
    EXPECT_EQ(view.holdNotice(), nullptr);
    EXPECT_EQ(view.energyCard(), nullptr);
    EXPECT_EQ(view.whileAwayCard(), nullptr);
    EXPECT_EQ(view.detailsCard(), nullptr);
    // Shown, the facts card holds its six rows.
    const QImage picture = renderView(view, 368, Appearance::Dark);
    EXPECT_FALSE(picture.isNull());
    EXPECT_GT(view.factsCard()->height(), 100);
    EXPECT_EQ(view.factsCard()->findChildren<StatRow*>().size(), 6);
    for (const StatRow* row : view.factsCard()->findChildren<StatRow*>()) EXPECT_TRUE(row->isVisible());
}

TEST_F(ThisMacViewTest, TheSlotShowsTheEnergyCardWithoutDevices) {
    ThisMacView view(services(demo(62, false)), true);
    ASSERT_TRUE(view.hasBatteryLayout());
    EXPECT_NE(view.energyCard(), nullptr);
    const Date now = monitors.clock.now();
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
    EXPECT_TRUE(view.holdNotice()->isHidden());
    EXPECT_TRUE(view.whileAwayCard()->isHidden());
    const double before = view.heightForWidth(368);
    SleepDrainDetective::Session session;
    session.wakeAt = monitors.clock.now().addingSeconds(-600);
    session.sleepAt = session.wakeAt.addingSeconds(-8 * 3600);
    session.sleepPercent = 90;
    session.wakePercent = 70;
    sleep.setSessions({session});
    EXPECT_FALSE(view.whileAwayCard()->isHidden());
    EXPECT_GT(view.heightForWidth(368), before);
}

TEST_F(ThisMacViewTest, TheDetailsFlagIsKeptAndRestoredAtClosing) {
    ThisMacView view(services(demo(62, false)), true);
    EXPECT_FALSE(view.showDetails());
    const int collapsed = view.heightForWidth(368);
    view.toggleDetails();
    EXPECT_TRUE(view.showDetails());
    EXPECT_EQ(settings.boolean("batteryDetailsExpanded"), true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_GT(view.heightForWidth(368), collapsed + 50);
    view.setPopoverOpen(false);
    EXPECT_TRUE(view.showDetails()) << "left open, it opens expanded";
    EXPECT_FALSE(view.breathe());
    // Another value stored meanwhile (the settings of another panel) wins at closing.
    settings.setBoolean("batteryDetailsExpanded", false);
    view.setPopoverOpen(true);
    view.setPopoverOpen(false);
    EXPECT_FALSE(view.showDetails());
}

TEST_F(ThisMacViewTest, RenderScenesPinTheDetailsOpenAndStoreNothing) {
    RenderFlags::renderDetailsOpen = true;
    ThisMacView view(services(demo(62, false)), true);
    EXPECT_TRUE(view.showDetails());
    view.toggleDetails();
    view.toggleDetails();
    EXPECT_FALSE(settings.contains("batteryDetailsExpanded"));
}

TEST(ThisMacViewBreathing, OnlyRendersAndTheOldGlowBreatheByThemselves) {
    using In = ThisMacView::BreathingInputs;
    using Out = ThisMacView::Breathing;
    In charging;
    charging.popoverOpen = true;
    charging.hasSnapshot = true;
    charging.isCharging = true;
    In closed = charging;
    closed.popoverOpen = false;
    In calm = charging;
    calm.reduceMotion = true;
    In rendering = charging;
    rendering.renderingImage = true;
    In oldGlow = charging;
    oldGlow.oldGlow = true;
    In breathing = rendering;
    breathing.breathing = true;
    In peak = oldGlow;
    peak.glowPhase = 1;
    In rest = oldGlow;
    rest.glowPhase = 0;
    In discharging = rendering;
    discharging.isCharging = false;
    struct Case {
        const char* name;
        In in;
        Out out;
    };
    const Case cases[] = {
        {"normal run: the layer line breathes", charging, {false, false}},
        {"closed", closed, {false, false}},
        {"reduce motion", calm, {false, false}},
        {"not charging", discharging, {false, false}},
        {"rendering", rendering, {true, true}},
        {"old glow", oldGlow, {true, true}},
        {"already breathing", breathing, {true, false}},
        {"peak", peak, {true, false}},
        {"rest", rest, {false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(ThisMacView::breathing(c.in), c.out) << c.name;
}

TEST_F(ThisMacViewTest, DarkOnBatteryAtSixtyTwo) {
    ScopedLocale english(kEnglish);
    ThisMacView view(services(demo(62, false)), true);
    expectMatchesApproved(renderView(view, 368, Appearance::Dark), "tabs/this-mac-62-dark");
}

TEST_F(ThisMacViewTest, LightChargingWithDetailsAndLidClosed) {
    ScopedLocale english(kEnglish);
    settings.setBoolean("batteryDetailsExpanded", true);
    ASSERT_TRUE(wide->configure(WideAwake::Mode::interactive));
    ASSERT_TRUE(wide->start(0));
    ThisMacView view(services(demo(62, true)), true);
    EXPECT_TRUE(view.showDetails());
    expectMatchesApproved(renderView(view, 368, Appearance::Light), "tabs/this-mac-charging-light");
}

}  // namespace
