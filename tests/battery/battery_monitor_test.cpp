/*
 * Drives a BatteryMonitor through MonitorHarness with scripted readings, a manual clock and a
 * manual scheduler, so that hours of cadence are checked without waiting. A test builds the
 * monitor, which takes the launch reading, then changes h.next, moves time or fires an event, and
 * compares the number of reads, the order of calls and the log lines. Power and wake events are
 * queued, so their reads appear only after processQueuedEvents. The harness's clock.advance moves
 * time alone, while scheduler.advance also runs the timers that fall due; sleep and stall model a
 * suspended machine and a late timer.
 */
#include "battery/battery_monitor.h"

#include "battery/monitor_test_support.h"
#include "event_wait.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using Wake = PowerEvents::Wake;

class BatteryMonitorTest : public ::testing::Test {
protected:
    // Installed before a monitor is built, so the lines written during the launch are caught too.
    void SetUp() override {
        // The timeline writes its own lines through the same switch; only the cadence's count here.
        EnergyLog::overrideForTesting(true, [this](const QString& line) {
            if (!line.startsWith("[energy] timeline")) energy.append(line.trimmed());
        });
    }
    // The closure holds the fixture, so it has to go before the members it appends to are
    // destroyed.
    void TearDown() override { EnergyLog::overrideForTesting(false, {}); }

    MonitorHarness h;
    MenuBarLog log;
    QStringList energy;
};

// --- One reading ---

TEST_F(BatteryMonitorTest, LaunchReadsPublishesAndStartsTheCadence) {
    h.next = BatterySnapshot{};  // all zeros is still the first reading
    BatteryMonitor& monitor = h.build();
    EXPECT_EQ(h.reads, 1);
    ASSERT_TRUE(monitor.snapshot());
    EXPECT_EQ(monitor.snapshot()->percent, 0);
    EXPECT_EQ(monitor.lastReadAt(), h.clock.now());
    EXPECT_EQ(monitor.timerIntervalSeconds(), BatteryMonitor::kIdleIntervalSeconds);
    EXPECT_EQ(h.scheduler.repeatingIntervals(), std::vector<double>{30});
    EXPECT_FALSE(monitor.burstEndsAt());
    EXPECT_TRUE(monitor.hasPowerSourceSignal());
    EXPECT_EQ(monitor.notifications(), QStringList{"fake"});
    EXPECT_EQ(monitor.wakeSignals().size(), 3);
    EXPECT_FALSE(monitor.isStopped());
    // Ticks fall at 30 s and 60 s, so the 29 s after the first one hold no read.
    EXPECT_EQ(h.readsDuring(30), 1);
    EXPECT_EQ(h.readsDuring(29), 0);
}

TEST_F(BatteryMonitorTest, PublishesOnlyWhenMoreThanTheTimeChangedAndRecordsEveryReading) {
    BatteryMonitor& monitor = h.build();
    int onRefresh = 0;
    monitor.onRefresh = [&] { ++onRefresh; };
    const Date launch = monitor.snapshot()->timestamp;
    ASSERT_EQ(monitor.store().samples().size(), 1);
    ASSERT_EQ(monitor.timeline().samples().size(), 1);

    // A day later the same reading again: not published, yet read, stamped and recorded.
    h.clock.advance(86400);
    monitor.refresh("other");
    EXPECT_EQ(monitor.snapshot()->timestamp, launch)
        << "a reading that differs only in time is not published";
    EXPECT_EQ(monitor.lastReadAt(), h.clock.now());
    EXPECT_EQ(onRefresh, 1);
    // No publish appears among the calls, yet the day that has passed makes both records due.
    EXPECT_EQ(h.calls, (QStringList{"read", "history", "timeline"}));
    EXPECT_EQ(monitor.store().samples().size(), 2);
    EXPECT_EQ(monitor.timeline().samples().last().t, h.clock.now());

    h.next->temperatureC = 31.5;
    h.calls.clear();
    // No time has passed since the last record, so the warmer reading is published but adds
    // nothing to history or timeline.
    monitor.refresh("other");
    EXPECT_EQ(monitor.snapshot()->timestamp, h.clock.now());
    EXPECT_EQ(monitor.snapshot()->temperatureC, 31.5);
    EXPECT_EQ(h.calls, (QStringList{"read", "publish"}));
}

TEST_F(BatteryMonitorTest, OnRefreshSeesThePreviousReadingAndTheRecordsComeLast) {
    h.next->temperatureC = 45.0;  // opens a heat episode at launch
    BatteryMonitor& monitor = h.build();
    ASSERT_TRUE(monitor.heatLog().openEvent());
    std::optional<qint64> seenPercent;
    monitor.onRefresh = [&] {
        h.calls << "onRefresh";
        // The hook runs before the new snapshot is put in place, so it still finds 62 here
        // although the reading just taken says 61.
        seenPercent = monitor.snapshot()->percent;
    };
    h.next = testReading(61, true, true);
    h.next->temperatureC = 38.0;  // closes it
    h.next->cycleCount = 121;     // a new figure for the day's health sample
    monitor.refresh("other");
    EXPECT_EQ(seenPercent, 62);
    EXPECT_EQ(h.calls, (QStringList{"read", "onRefresh", "publish", "livePanel", "liveMenu", "history",
                                    "heat", "timeline"}));
    EXPECT_EQ(monitor.livePanel().reading(), (LiveReading{18.0, 12.0, false}));
    EXPECT_EQ(log.lines().last(), "battery charging (was on battery) via other");
    EXPECT_TRUE(log.lines().contains("battery 61% (was 62%) via other"));
}

TEST_F(BatteryMonitorTest, TheTimelineGetsTheLiveWattsAndOnlyWithABattery) {
    h.next->livePowerW = 99.0;  // a reader never sets it; the live rule then takes it
    h.next->voltageV = 12.5;
    h.next->amperageA = -1.2;
    BatteryMonitor& monitor = h.build();
    ASSERT_EQ(monitor.timeline().samples().size(), 1);
    EXPECT_EQ(monitor.timeline().samples().last().watts, 99.0);
    EXPECT_EQ(monitor.timeline().samples().last().t, h.clock.now());

    // Steps the clock before each refresh so that the timeline takes a new sample; without one,
    // last() would return the previous watts.
    const auto wattsAfter = [&](double seconds) {
        h.clock.advance(seconds);
        monitor.refresh("other");
        return monitor.timeline().samples().last().watts;
    };
    h.next->livePowerW.reset();
    // Without a figure from the reader the watts are voltage times current, 12.5 × -1.2 = -15,
    // negative while discharging.
    EXPECT_EQ(wattsAfter(300), -15.0);
    h.next->voltageV.reset();
    EXPECT_EQ(wattsAfter(300), std::nullopt) << "no live reading, no watts";

    MonitorHarness desktop;
    desktop.build({}, false);
    // A full day makes the history due, so the missing timeline samples cannot be put down to too
    // little time.
    desktop.clock.advance(86400);
    desktop.monitor->refresh("other");
    EXPECT_EQ(desktop.monitor->store().samples().size(), 2);
    EXPECT_TRUE(desktop.monitor->timeline().samples().isEmpty()) << "no timeline without a battery";
}

TEST_F(BatteryMonitorTest, TheSystemsCapacityFigureReplacesTheReadersAndAnUpdateReadsAgain) {
    Defaults defaults = Defaults::suite("test.monitor.applehealth");
    defaults.setInteger(AppleBatteryHealth::kPercentKey, 91);
    // Stamped with the current time, so the cached 91 is used and the profiler is left alone until
    // the interval has passed.
    defaults.setDate(AppleBatteryHealth::kReadAtKey, h.clock.now());
    int profilerRuns = 0;
    AppleBatteryHealth health(defaults, h.clock, [&profilerRuns] {
        ++profilerRuns;
        return std::optional<QByteArray>(R"({"SPPowerDataType": [{"sppower_battery_health_info":
            {"sppower_battery_health_maximum_capacity": "88%"}}]})");
    });
    h.next->appleMaximumCapacityPercent = 77;
    h.appleHealth = &health;
    BatteryMonitor& monitor = h.build();
    EXPECT_EQ(monitor.snapshot()->appleMaximumCapacityPercent, 91);
    EXPECT_EQ(profilerRuns, 0) << "not due";

    h.clock.advance(AppleBatteryHealth::kRefreshIntervalSeconds);
    monitor.refresh("timer");
    EXPECT_TRUE(health.inFlight());
    // The profiler's answer arrives after refresh has returned, and the update makes the monitor
    // read once more. The three reads are launch, the timer refresh and this one.
    waitFor([&] { return monitor.snapshot()->appleMaximumCapacityPercent == 88; }, 10000);
    EXPECT_EQ(monitor.snapshot()->appleMaximumCapacityPercent, 88) << "the update read the battery again";
    EXPECT_EQ(h.reads, 3);

    MonitorHarness desktop;
    desktop.next->appleMaximumCapacityPercent = 77;
    desktop.appleHealth = &health;
    desktop.build({}, false);
    EXPECT_EQ(desktop.monitor->snapshot()->appleMaximumCapacityPercent, 77)
        << "not consulted without a battery";
    defaults.removePersistentDomain();
}

TEST_F(BatteryMonitorTest, AFailedReadLogsOncePerStreakAndKeepsEverything) {
    BatteryMonitor& monitor = h.build();
    int onRefresh = 0;
    monitor.onRefresh = [&] { ++onRefresh; };
    const auto published = monitor.snapshot();
    const auto readAt = monitor.lastReadAt();
    const auto panel = monitor.livePanel().reading();

    h.next.reset();
    h.clock.advance(10);
    monitor.refresh("timer");
    // The second failure of the streak is silent, though its reason differs from the first.
    monitor.refresh("notify");
    EXPECT_EQ(log.lines(), QStringList{"battery read failed (via timer)"});
    EXPECT_EQ(monitor.snapshot(), published);
    EXPECT_EQ(monitor.lastReadAt(), readAt);
    EXPECT_EQ(monitor.livePanel().reading(), panel);
    EXPECT_EQ(onRefresh, 0);
    // A day later the records would be due, so their unchanged sizes show that a failed read
    // writes nothing.
    h.clock.advance(86400);
    monitor.refresh("timer");
    EXPECT_EQ(h.calls, (QStringList{"read", "read", "read"})) << "nothing is recorded";
    EXPECT_EQ(monitor.store().samples().size(), 1);
    EXPECT_EQ(monitor.timeline().samples().size(), 1);

    // One good reading ends the streak, so the next failure is logged again. It equals the launch
    // reading and therefore leaves no line of its own.
    h.next = testReading(62);
    monitor.refresh("timer");
    h.next.reset();
    monitor.refresh("iops");
    EXPECT_EQ(log.lines(),
              (QStringList{"battery read failed (via timer)", "battery read failed (via iops)"}));
}

TEST_F(BatteryMonitorTest, PluggedInSinceFollowsThePlug) {
    h.next = testReading(80, true);
    BatteryMonitor& monitor = h.build();
    const Date launch = h.clock.now();
    EXPECT_EQ(monitor.pluggedInSince(), launch) << "connected at launch: counted from the launch reading";
    EXPECT_FALSE(monitor.burstEndsAt()) << "no plug change at launch";

    h.clock.advance(60);
    monitor.refresh("other");
    EXPECT_EQ(monitor.pluggedInSince(), launch);
    // Unplugging clears the time, and plugging in again counts from the new reading, not from
    // launch.
    h.next = testReading(80);
    monitor.refresh("other");
    EXPECT_FALSE(monitor.pluggedInSince());
    h.clock.advance(5);
    h.next = testReading(80, true);
    monitor.refresh("other");
    EXPECT_EQ(monitor.pluggedInSince(), h.clock.now());
}

TEST_F(BatteryMonitorTest, DeveloperSwitchesFromTheCommandLine) {
    using Switches = BatteryMonitor::Switches;
    // The value must be a whole number that fits in 64 bits, but it is not held to 0-100: 150 and
    // -5 come through as given.
    const struct {
        const char* name;
        QStringList arguments;
        std::optional<qint64> fakePercent;
    } cases[] = {
        {"absent", {"kestrin"}, std::nullopt},
        {"last argument", {"kestrin", "--qafakepercent"}, std::nullopt},
        {"not a number", {"kestrin", "--qafakepercent", "abc"}, std::nullopt},
        {"not whole", {"kestrin", "--qafakepercent", "12.5"}, std::nullopt},
        {"beyond 100", {"kestrin", "--qafakepercent", "150"}, 150},
        {"signed", {"kestrin", "--qafakepercent", "-5"}, -5},
        {"plus sign", {"kestrin", "--qafakepercent", "+7"}, 7},
        {"the first occurrence", {"kestrin", "--qafakepercent", "3", "--qafakepercent", "4"}, 3},
        {"too large to hold", {"kestrin", "--qafakepercent", "99999999999999999999"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Switches::fromArguments(c.arguments).fakePercent, c.fakePercent) << c.name;

    const Switches all = Switches::fromArguments(
        {"kestrin", "--qafakecharging", "--qacyclepercent", "--nolivepower", "--qaforceredraw"});
    EXPECT_TRUE(all.fakeCharging && all.cyclePercent && all.noLivePower && all.forceRedraw);

    Switches overrides;
    overrides.fakeCharging = true;
    overrides.fakePercent = 150;
    // The last argument is the cycling percent. It counts only with cyclePercent set, so 50 is
    // ignored here and the fake 150 applies.
    BatterySnapshot snapshot = BatteryMonitor::applyOverrides(testReading(40), overrides, 50);
    EXPECT_TRUE(snapshot.isCharging && snapshot.isPluggedIn);
    EXPECT_EQ(snapshot.percent, 150);
    overrides.cyclePercent = true;
    EXPECT_EQ(BatteryMonitor::applyOverrides(testReading(40), overrides, 57).percent, 57) << "cycling wins";
}

TEST_F(BatteryMonitorTest, FakeChargingHidesTheRealPlug) {
    BatteryMonitor::Switches switches;
    switches.fakeCharging = true;
    BatteryMonitor& monitor = h.build(switches);
    EXPECT_TRUE(monitor.snapshot()->isCharging);
    h.next = testReading(62, true);
    monitor.refresh("iops");
    EXPECT_FALSE(monitor.burstEndsAt()) << "every reading counts as plugged in, so nothing changed";
}

TEST_F(BatteryMonitorTest, CyclingPercentEveryTwoSeconds) {
    BatteryMonitor::Switches switches;
    switches.cyclePercent = true;
    BatteryMonitor& monitor = h.build(switches);
    EXPECT_EQ(monitor.snapshot()->percent, 50);
    h.scheduler.advance(2);
    EXPECT_EQ(monitor.snapshot()->percent, 57);
    EXPECT_EQ(MenuBarLog::lastReason(), "qa");

    qint64 cycle = 50;
    QList<qint64> shown;
    // Each step adds 7, and 99 + 7 = 106 wraps to 5, which is 101 less.
    for (int i = 0; i < 9; ++i) shown << (cycle = BatteryMonitor::nextQaCycle(cycle));
    EXPECT_EQ(shown, (QList<qint64>{57, 64, 71, 78, 85, 92, 99, 5, 12}));
}

TEST_F(BatteryMonitorTest, FreezeShowsAReadingForGood) {
    BatteryMonitor& monitor = h.build();
    // Starts the menu timer so that freeze has a running one to stop.
    monitor.setMenuLive(true);
    BatterySnapshot demo = testReading(77, true, true);
    monitor.freeze(demo);
    EXPECT_EQ(monitor.snapshot(), demo);
    EXPECT_LT(*monitor.pluggedInSince(), Date{-6e10});
    EXPECT_TRUE(monitor.isStopped());
    EXPECT_FALSE(monitor.isMenuLiveTimerRunning());
    EXPECT_TRUE(monitor.notifications().isEmpty());
    EXPECT_EQ(h.readsDuring(600), 0);

    h.events->fireWake(Wake::systemResumed);
    h.events->firePowerSource();
    // Delivers the queued events first. A wake that was still obeyed would set follow-ups at 10 s
    // and 45 s, which the 60 s below would catch.
    processQueuedEvents();
    EXPECT_EQ(h.readsDuring(60), 0) << "a wake and the power-source signal do nothing once stopped";
    // Freezing works on a stopped monitor too, and an unplugged reading clears the plug time.
    monitor.freeze(testReading(77));
    EXPECT_FALSE(monitor.pluggedInSince());
}

// --- Cadence ---

TEST_F(BatteryMonitorTest, APlugChangeReadsEverySecondForFifteenSeconds) {
    BatteryMonitor& monitor = h.build();
    h.next = testReading(62, true, true);
    monitor.refresh("iops");
    EXPECT_EQ(monitor.burstEndsAt(), h.clock.now().addingSeconds(15));
    EXPECT_EQ(monitor.timerIntervalSeconds(), 1);
    // One read falls at each whole second from 1 to 14; the 15th is still half a second away.
    EXPECT_EQ(h.readsDuring(14.5), 14);
    EXPECT_EQ(monitor.timerIntervalSeconds(), 1);
    h.scheduler.advance(0.5);  // the 15th second: the burst ends at this reading
    EXPECT_EQ(monitor.timerIntervalSeconds(), 30);
    EXPECT_FALSE(monitor.burstEndsAt());
    // The idle period starts afresh at the end of the burst, so the next read is due 30 s later.
    EXPECT_EQ(h.readsDuring(29), 0);
}

TEST_F(BatteryMonitorTest, OpeningThePanelDuringABurstKeepsOneSecondThenThree) {
    BatteryMonitor& monitor = h.build();
    h.next = testReading(62, true);
    monitor.refresh("iops");
    h.scheduler.advance(5);
    // The fast period is noted and logged at once, but the burst's 1 s stays in force for the 10 s
    // that remain.
    monitor.setFast(true);
    EXPECT_EQ(energy, QStringList{QString::fromUtf8("[energy] BatteryMonitor → fast 3s")});
    EXPECT_EQ(monitor.timerIntervalSeconds(), 1);
    h.scheduler.advance(10);
    EXPECT_EQ(monitor.timerIntervalSeconds(), 3);
    EXPECT_EQ(h.readsDuring(3), 1);
}

TEST_F(BatteryMonitorTest, ASecondPlugChangeExtendsTheBurst) {
    BatteryMonitor& monitor = h.build();
    h.next = testReading(62, true);
    monitor.refresh("iops");
    h.scheduler.advance(4);
    // Pulling the charger counts as a plug change just as plugging it in does, and the end moves
    // from 15 s to 4 + 15 = 19 s after the first.
    h.next = testReading(62);
    monitor.refresh("iops");
    const Date secondChange = h.clock.now();
    EXPECT_EQ(monitor.burstEndsAt(), secondChange.addingSeconds(15));
    h.scheduler.advance(14);
    EXPECT_EQ(monitor.timerIntervalSeconds(), 1) << "still 1 s 18 s after the first change";
    h.scheduler.advance(1);
    EXPECT_EQ(monitor.timerIntervalSeconds(), 30);
}

TEST_F(BatteryMonitorTest, AFailedReadStillEndsTheBurstOnTime) {
    BatteryMonitor& monitor = h.build();
    h.next = testReading(62, true);
    monitor.refresh("iops");
    h.next.reset();
    // All 15 ticks in this span fail, so the end of the burst must be checked on the tick itself
    // and not on a successful reading.
    h.scheduler.advance(15);
    EXPECT_EQ(monitor.timerIntervalSeconds(), 30);
}

TEST_F(BatteryMonitorTest, SetFastSwitchesThePeriodOnceAndRestartsItsPhase) {
    BatteryMonitor& monitor = h.build();
    h.scheduler.advance(20);
    monitor.setFast(true);
    monitor.setFast(true);
    EXPECT_EQ(energy.size(), 1);
    EXPECT_EQ(h.scheduler.repeatingIntervals(), std::vector<double>{3}) << "one timer, restarted once";
    // The first fast read comes 3 s after the switch, whatever the idle timer had left.
    EXPECT_EQ(h.readsDuring(2.9), 0);
    EXPECT_EQ(h.readsDuring(0.1), 1);
    monitor.setFast(false);
    EXPECT_EQ(energy.last(), QString::fromUtf8("[energy] BatteryMonitor → idle 30s"));
    EXPECT_EQ(monitor.timerIntervalSeconds(), 30);
}

TEST_F(BatteryMonitorTest, PowerSignalsReadOnALaterTurnWithoutRestartingTheTimer) {
    BatteryMonitor& monitor = h.build();
    // 20 s of the 30 s period are used up. The timer's read is still due 10 s from here, where a
    // restart would have moved it to 30 s.
    h.scheduler.advance(20);
    h.next = testReading(61);
    h.events->firePowerSource();
    EXPECT_EQ(h.reads, 1) << "never inside the signal";
    processQueuedEvents();
    EXPECT_EQ(h.reads, 2);
    EXPECT_EQ(MenuBarLog::lastReason(), "iops");

    h.next = testReading(60);
    h.events->fireNotification();
    EXPECT_EQ(h.reads, 2);
    processQueuedEvents();
    EXPECT_EQ(h.reads, 3);
    EXPECT_EQ(MenuBarLog::lastReason(), "notify");
    EXPECT_EQ(h.readsDuring(10), 1) << "the timer kept its phase";
    EXPECT_EQ(monitor.timerIntervalSeconds(), 30);
}

TEST_F(BatteryMonitorTest, EachWakeReadsRestartsTheTimerAndFollowsUp) {
    BatteryMonitor& monitor = h.build();
    h.scheduler.advance(20);
    h.events->fireWake(Wake::systemResumed);
    h.events->fireWake(Wake::screenWoke);
    processQueuedEvents();
    EXPECT_EQ(h.reads, 3) << "launch and one per wake";
    // Each wake schedules its own pair of follow-ups, at 10 s and 45 s, and the two wakes do not
    // share them.
    EXPECT_EQ(h.scheduler.pendingDelays(), (std::vector<double>{10, 10, 45, 45}));

    int percent = 62;
    // Gives each stage a new percent, so that its reading differs from the last one and is
    // published.
    auto nextPercent = [&] { h.next = testReading(--percent); };
    nextPercent();
    // This is 30 s after launch, so a timer that had kept its old phase would have made it three
    // reads.
    EXPECT_EQ(h.readsDuring(10), 2) << "the two follow-ups at 10 s; the timer's phase restarted at the wake";
    EXPECT_EQ(MenuBarLog::lastReason(), "wake+10s");
    nextPercent();
    EXPECT_EQ(h.readsDuring(20), 1) << "the timer, 30 s after the wake";
    EXPECT_EQ(MenuBarLog::lastReason(), "timer");
    nextPercent();
    EXPECT_EQ(h.readsDuring(15), 2);
    EXPECT_EQ(MenuBarLog::lastReason(), "wake+45s");
    EXPECT_EQ(monitor.timerIntervalSeconds(), 30);
}

TEST_F(BatteryMonitorTest, AfterStopAWakeAndItsFollowUpsDoNothing) {
    BatteryMonitor& monitor = h.build();
    h.events->fireWake(Wake::sessionActivated);
    processQueuedEvents();
    // Both follow-ups are pending when the monitor stops, and the 60 s at the end cover their 10 s
    // and 45 s as well as the idle tick.
    EXPECT_EQ(h.scheduler.pendingDelays().size(), 2u);
    monitor.stop();
    h.events->fireWake(Wake::sessionActivated);
    processQueuedEvents();
    EXPECT_EQ(h.readsDuring(60), 0);
}

TEST_F(BatteryMonitorTest, TheStaleNetCatchesAReadingOlderThanTheLimit) {
    BatteryMonitor& monitor = h.build();
    // 20 s awake and 70 s asleep make the reading exactly 90 s old, and one more second makes it
    // 91.
    h.scheduler.advance(20);
    h.scheduler.sleep(70);  // asleep: the wall clock moves, the timer does not
    monitor.refreshIfStale(90);
    EXPECT_EQ(h.reads, 1) << "exactly at the limit is not stale";
    EXPECT_TRUE(log.lines().isEmpty());

    h.scheduler.sleep(1);
    monitor.refreshIfStale(90);
    EXPECT_EQ(h.reads, 2);
    EXPECT_EQ(log.lines(), QStringList{"battery reading was 91 s old; refreshing"});
    // Without the restart the old timer, 20 s into its period, would have fired after 10 s.
    EXPECT_EQ(h.readsDuring(29.9), 0) << "the timer's phase restarted";
    EXPECT_EQ(h.readsDuring(0.1), 1);
    EXPECT_TRUE(h.scheduler.pendingDelays().empty()) << "no wake follow-ups";

    MonitorHarness desktop;
    desktop.build({}, false);
    desktop.scheduler.sleep(500);
    desktop.monitor->refreshIfStale(90);
    EXPECT_EQ(desktop.reads, 1) << "without a battery the net does nothing";
}

TEST_F(BatteryMonitorTest, AFailingReaderKeepsTheStaleNetAsking) {
    BatteryMonitor& monitor = h.build();
    h.next.reset();
    // Launch plus the ticks at 30, 60, 90 and 120 s make five reads. Only the launch read
    // succeeded, so the last good reading is 120 s old, over the limit of 90.
    h.scheduler.advance(120);
    EXPECT_EQ(h.reads, 5);
    monitor.refreshIfStale(90);
    EXPECT_EQ(h.reads, 6) << "failed reads do not count as fresh";
}

TEST_F(BatteryMonitorTest, ALateIdleTickIsNotedOnce) {
    BatteryMonitor& monitor = h.build();
    // stall lets awake time pass without the timer running, and advance(0) then delivers the
    // overdue tick. The note about App Nap comes with the first late tick and not with the second.
    h.scheduler.stall(200);
    h.scheduler.advance(0);
    EXPECT_EQ(
        log.lines(),
        QStringList{"battery tick came 200 s after the last (expected 30 s); App Nap off for this session"});
    EXPECT_TRUE(monitor.sawLateTick());
    // The gap is cut to whole seconds, not rounded: 100.7 s is logged as 100.
    h.scheduler.stall(100.7);
    h.scheduler.advance(0);
    EXPECT_EQ(log.lines().last(), "battery tick came 100 s after the last (expected 30 s)");

    // Time asleep is not awake time: the first tick after an hour's sleep is on time.
    log.lines().clear();
    h.scheduler.sleep(3600);
    h.scheduler.advance(30);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(BatteryMonitorTest, TheLateTickRule) {
    // The rows fit a limit of three intervals that must be exceeded: 90 s at 30 s is on time, 31 s
    // at 10 s is late. At 1 s and 3 s even 500 s is accepted.
    const struct {
        double gap;
        double interval;
        bool late;
    } cases[] = {{100, 30, true}, {90, 30, false}, {40, 30, false},
                 {500, 3, false}, {500, 1, false}, {31, 10, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(BatteryMonitor::isLateTick(c.gap, c.interval), c.late)
            << c.gap << " s at " << c.interval << " s";
    }
    BatteryMonitor& monitor = h.build();
    monitor.setFast(true);
    h.scheduler.stall(500);
    h.scheduler.advance(0);
    EXPECT_FALSE(monitor.sawLateTick()) << "the 3 s timer is never judged";
}

// --- Live values ---

TEST_F(BatteryMonitorTest, LiveTimersStartOnlyWhenWantedAndAllowed) {
    BatteryMonitor& monitor = h.build();
    monitor.setLivePanel(true);
    // The repeated calls must neither add a timer nor log a second line.
    monitor.setLivePanel(true);
    monitor.setMenuLive(true);
    monitor.setMenuLive(true);
    EXPECT_TRUE(monitor.isLivePanelTimerRunning());
    EXPECT_TRUE(monitor.isMenuLiveTimerRunning());
    EXPECT_EQ(energy, (QStringList{"[energy] live power 1s ON", "[energy] menu-bar watts 2s ON"}));
    EXPECT_EQ(h.scheduler.repeatingIntervals(), (std::vector<double>{30, 1, 2}));
    // In these 10 s the live timers tick, while the idle timer is not due before 30 s.
    EXPECT_EQ(h.readsDuring(10), 0) << "the live ticks read no hardware";
    monitor.setLivePanel(false);
    monitor.setMenuLive(false);
    EXPECT_FALSE(monitor.isLivePanelTimerRunning());
    EXPECT_FALSE(monitor.isMenuLiveTimerRunning());
    EXPECT_EQ(energy.mid(2), (QStringList{"[energy] live power off", "[energy] menu-bar watts 2s off"}));

    BatteryMonitor::Switches noLivePower;
    noLivePower.noLivePower = true;
    // Either condition alone keeps the timers off: the switch on a machine with a battery, or no
    // battery without the switch.
    for (const auto& [switches, hasBattery] :
         {std::pair{noLivePower, true}, std::pair{BatteryMonitor::Switches{}, false}}) {
        MonitorHarness other;
        // The log override is global, so lines from this other harness would land in the fixture's
        // list as well.
        energy.clear();
        BatteryMonitor& quiet = other.build(switches, hasBattery);
        quiet.setLivePanel(true);
        quiet.setMenuLive(true);
        EXPECT_FALSE(quiet.isLivePanelTimerRunning());
        EXPECT_FALSE(quiet.isMenuLiveTimerRunning());
        EXPECT_TRUE(energy.isEmpty());
        // The holders still take every reading.
        EXPECT_EQ(quiet.liveMenu().reading(), (LiveReading{-12.0, 12.0, false}));
    }
}

TEST_F(BatteryMonitorTest, ForcedRedrawsSwingAroundTheRealValue) {
    BatteryMonitor::Switches switches;
    switches.forceRedraw = true;
    // No current means a real value of 0 W at 12 V, so the swing can be read directly: ±0.5 W and
    // ±0.05 V.
    h.next->amperageA = 0.0;
    BatteryMonitor& monitor = h.build(switches);
    int panelPublishes = 0;
    int menuPublishes = 0;
    QObject::connect(&monitor.livePanel(), &LiveValue::readingChanged, [&] { ++panelPublishes; });
    QObject::connect(&monitor.liveMenu(), &LiveValue::readingChanged, [&] { ++menuPublishes; });
    monitor.setLivePanel(true);
    monitor.setMenuLive(true);
    auto expectPanel = [&](double watts, double volts) {
        ASSERT_TRUE(monitor.livePanel().reading());
        EXPECT_NEAR(monitor.livePanel().reading()->watts, watts, 1e-9);
        EXPECT_NEAR(monitor.livePanel().reading()->volts, volts, 1e-9);
    };
    expectPanel(0.5, 12.05);
    h.scheduler.advance(1);
    expectPanel(-0.5, 11.95);
    // Turning the panel on publishes once and the four ticks once each, which makes five; the odd
    // count ends on the plus side.
    h.scheduler.advance(3);
    EXPECT_EQ(panelPublishes, 5) << "every second, alternating";
    expectPanel(0.5, 12.05);
    EXPECT_EQ(menuPublishes, 1) << "at 0 W: +1.5 and -1.5 both show 2 W";
}

}  // namespace
