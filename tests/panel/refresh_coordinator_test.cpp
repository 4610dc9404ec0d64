/*
 * Drives a coordinator against a real battery monitor that runs on manual time, and checks which
 * pace and timers the monitor ends up with as the popover opens, changes tab and closes. The
 * fixture configures the coordinator before each test and collects the energy log's lines in a
 * list, so tests can compare the exact order of effects as well as the final state. The log's sink
 * is shared by the whole process, so it is set up and taken down around each test.
 */
#include "panel/refresh_coordinator.h"

#include "battery/battery_monitor.h"
#include "battery/energy_log.h"
#include "platform/clock.h"
#include "platform/manual_scheduler.h"
#include "platform/running_apps.h"
#include "platform/uptime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace {

class NoApps final : public RunningApps {
public:
    QList<RunningApp> sample(std::optional<double>) override { return {}; }
};

// A monitor on a manual clock and scheduler, reading one fixed battery, its records in a scratch
// folder.
struct MonitorHarness {
    // Declaration order matters: the scheduler is built from the clock and uptime, and the
    // monitor, which holds plain pointers to all three, comes last so that it is destroyed first.
    ManualClock clock{Date{780000000.0}};
    ManualUptime uptime{5000};
    ManualScheduler scheduler{clock, uptime};
    QTemporaryDir folder;
    NoApps apps;
    std::unique_ptr<BatteryMonitor> monitor;

    // The reader captures this harness by pointer, so the harness must stay where it is while the
    // monitor lives. The returned reference ends when the monitor is reset or built again.
    BatteryMonitor& build() {
        BatteryMonitor::Dependencies dependencies;
        dependencies.read = [this] {
            BatterySnapshot reading;
            reading.percent = 62;
            reading.voltageV = 12.0;
            reading.amperageA = -1.0;
            reading.timestamp = clock.now();
            return std::optional<BatterySnapshot>(reading);
        };
        dependencies.clock = &clock;
        dependencies.uptime = &uptime;
        dependencies.scheduler = &scheduler;
        dependencies.hasBattery = true;
        const QDir records(folder.path());
        dependencies.store =
            std::make_unique<HistoryStore>(records.filePath("history.json"), QTimeZone::utc(), clock);
        dependencies.heatLog = std::make_unique<HeatEventLog>(
            records.filePath("heatlog.json"), [] { return std::optional<QString>(); }, clock);
        dependencies.timeline =
            std::make_unique<TimelineStore>(records.filePath("timeline.jsonl"), clock, apps);
        monitor = std::make_unique<BatteryMonitor>(std::move(dependencies));
        return *monitor;
    }
};

class RefreshCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnergyLog::overrideForTesting(true, [this](const QString& line) {
            // Timeline lines are left out because the tests compare whole lists, where one extra
            // line would fail them.
            if (!line.startsWith("[energy] timeline")) energy.append(line.trimmed());
        });
        coordinator.configure(&harness.build());
        // Drops whatever building and configuring logged, so each test starts with an empty list.
        energy.clear();
    }
    // The sink writes to a member of this fixture, so it has to go before the members are
    // destroyed.
    void TearDown() override { EnergyLog::overrideForTesting(false, {}); }

    BatteryMonitor& monitor() { return *harness.monitor; }

    MonitorHarness harness;
    RefreshCoordinator coordinator;
    QStringList energy;
};

TEST_F(RefreshCoordinatorTest, StartsClosedWithNothingTabDependentRunning) {
    RefreshCoordinator fresh;
    EXPECT_FALSE(fresh.popoverOpen());
    EXPECT_EQ(fresh.tab(), RefreshTab::Other);
    EXPECT_EQ(fresh.lastTab(), RefreshTab::Other);
    EXPECT_FALSE(fresh.isConfigured());
    EXPECT_FALSE(fresh.onTabChange);
    // Before any opening, the Mac tab is the one that counts as visible for energy, although the
    // current tab is Other.
    for (RefreshTab tab : RefreshTabs::all()) EXPECT_EQ(fresh.energyVisible(tab), tab == RefreshTab::Mac);
    EXPECT_FALSE(monitor().isFast());
    EXPECT_FALSE(monitor().isLivePanelTimerRunning());
    EXPECT_EQ(monitor().timerIntervalSeconds(), 30);
}

// The battery's pace and the live-power timer in every state.
TEST_F(RefreshCoordinatorTest, ResultingStates) {
    struct Case {
        RefreshTab tab;
        bool fast;
        bool live;
    };
    const Case cases[] = {
        {RefreshTab::Mac, true, true},       {RefreshTab::Apps, true, false},
        {RefreshTab::Devices, true, false},  {RefreshTab::History, true, false},
        {RefreshTab::Insights, true, false}, {RefreshTab::Power, true, false},
    };
    // One coordinator goes through all the cases, so each opening also starts from what the
    // previous closing left behind.
    for (const Case& c : cases) {
        coordinator.markOpened(c.tab);
        EXPECT_EQ(monitor().isFast(), c.fast) << RefreshTabs::rawValue(c.tab).toStdString();
        EXPECT_EQ(monitor().timerIntervalSeconds(), 3);
        EXPECT_EQ(monitor().isLivePanelTimerRunning(), c.live) << RefreshTabs::rawValue(c.tab).toStdString();
        coordinator.markClosed();
        EXPECT_FALSE(monitor().isFast());
        EXPECT_FALSE(monitor().isLivePanelTimerRunning());
        EXPECT_EQ(monitor().timerIntervalSeconds(), 30);
        EXPECT_EQ(coordinator.tab(), RefreshTab::Other);
        // Closing resets the current tab but not the last one: after the Power case they are Other
        // and Power.
        EXPECT_EQ(coordinator.lastTab(), c.tab);
    }
}

TEST_F(RefreshCoordinatorTest, TabChangesWhileOpen) {
    QList<RefreshTab> changes;
    coordinator.onTabChange = [&](RefreshTab tab) { changes.append(tab); };
    coordinator.markOpened(RefreshTab::Mac);
    EXPECT_EQ(energy, (QStringList{"[energy] BatteryMonitor → fast 3s", "[energy] live power 1s ON",
                                   "[energy] popover OPEN[mac]"}));
    energy.clear();

    coordinator.setTab(RefreshTab::Mac);  // the current tab: nothing at all
    EXPECT_TRUE(energy.isEmpty());
    // The list is still empty here, so opening on a tab did not count as a tab change either.
    EXPECT_TRUE(changes.isEmpty());

    coordinator.setTab(RefreshTab::History);
    // The monitor stays fast between tabs, so no pace line appears, just the live timer stopping
    // and then the tab.
    EXPECT_EQ(energy, (QStringList{"[energy] live power off", "[energy] tab → history"}));
    EXPECT_EQ(changes, QList<RefreshTab>{RefreshTab::History});
    EXPECT_EQ(coordinator.tab(), RefreshTab::History);
    EXPECT_FALSE(monitor().isLivePanelTimerRunning());
    EXPECT_TRUE(monitor().isFast());

    energy.clear();
    coordinator.markClosed();
    // Moving to History had already stopped live power, so closing logs no second stop.
    EXPECT_EQ(energy, (QStringList{"[energy] BatteryMonitor → idle 30s", "[energy] popover CLOSED"}));
}

TEST_F(RefreshCoordinatorTest, WhileClosedOnlyTheLastTabIsRecorded) {
    int changes = 0;
    coordinator.onTabChange = [&](RefreshTab) { ++changes; };
    coordinator.setTab(RefreshTab::Devices);
    EXPECT_EQ(coordinator.lastTab(), RefreshTab::Devices);
    EXPECT_EQ(coordinator.tab(), RefreshTab::Other);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(energy.isEmpty());
    EXPECT_FALSE(monitor().isFast());
}

TEST_F(RefreshCoordinatorTest, ConfiguredOnceAndAFreedMonitorIsSkipped) {
    MonitorHarness other;
    // A second configure is ignored: the coordinator keeps the fixture's monitor.
    coordinator.configure(&other.build());
    EXPECT_EQ(coordinator.battery(), &monitor());

    // Frees the monitor behind the coordinator's back. Opening, switching and closing must then
    // still work without one, and must not fall back on the other monitor.
    harness.monitor.reset();
    EXPECT_EQ(coordinator.battery(), nullptr);
    coordinator.markOpened(RefreshTab::Mac);
    coordinator.setTab(RefreshTab::Apps);
    coordinator.markClosed();
    EXPECT_EQ(coordinator.tab(), RefreshTab::Other);
    EXPECT_FALSE(other.monitor->isFast());
}

TEST_F(RefreshCoordinatorTest, ObserversHearTheOpeningAfterTheCoordinatorIsOnTheTab) {
    std::optional<RefreshTab> tabWhenHeard;
    // The handler runs during the emit itself, so it sees the tab as it stands at that moment. If
    // the signal never came, the optional would stay empty and the comparison would fail.
    QObject::connect(&coordinator, &RefreshCoordinator::popoverOpenChanged, [&](bool open) {
        if (open) tabWhenHeard = coordinator.tab();
    });
    coordinator.markOpened(RefreshTab::Apps);
    EXPECT_EQ(tabWhenHeard, RefreshTab::Apps);
}

}  // namespace
