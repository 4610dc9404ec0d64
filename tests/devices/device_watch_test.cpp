/*
 * Drives DeviceWatch, which turns iOS devices and AirPods readings into one list of levels and
 * decides when to listen on the radio and when to re-read the iOS devices. The first tests put
 * fixed times into its static rules, and the next ones cover the stored warning thresholds. The
 * Cadence tests run a whole watch on a manual clock with a fake radio and display, and the last
 * test follows a level through bridge, watch and feed into the widget's file. The watch judges
 * time when it is ticked or the panel opens, so a test advances the scheduler first and ticks
 * after.
 */
#include "devices/device_watch.h"

#include "battery/monitor_test_support.h"
#include "devices/devices_test_support.h"
#include "devices/mobile_device_bridge.h"
#include "devices/widget_feed.h"
#include "fake_device_sources.h"
#include "platform/display_sleep.h"
#include "platform/power_sources.h"
#include "platform/sim/sim_mobile_devices.h"
#include "settings/alert_settings.h"
#include "widgetdata/widget_snapshot_file.h"

#include "qt_printers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <QVariantMap>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The model picks the kind, so this also builds iPads, iPods and watches. Trust and charging keep
// their defaults, and a case that needs them sets them on the result.
IOSDevice iosPhone(const QString& id, const QString& name, std::optional<QString> model,
                   std::optional<qint64> percent, std::optional<Date> readAt) {
    IOSDevice device{.id = id, .name = name, .model = std::move(model)};
    device.batteryPercent = percent;
    device.readAt = readAt;
    return device;
}

// The age is counted back from kNow, so a case can state directly which side of the 1800 s limit
// it is on. A bud passed as nullopt has no known level.
AirPodsReading pods(const QString& name, quint16 model, std::optional<qint64> left,
                    std::optional<qint64> right, double ageSeconds) {
    AirPodsReading reading{.name = name, .model = model, .left = left, .right = right};
    reading.seen = kNow.addingSeconds(-ageSeconds);
    return reading;
}

QStringList levelIds(const QList<DeviceLevel>& levels) {
    QStringList ids;
    for (const DeviceLevel& level : levels) ids << level.id;
    return ids;
}

// The iOS devices keep their given order and the AirPods follow, sorted by name. A reading is
// dropped at 1800 s, and so are an untrusted device, a device without a percentage and AirPods
// with no bud level.
TEST(DeviceWatch, MakeLevelsKeepsFreshTrustedReadingsThenAirPodsByName) {
    // It has a percentage and, like the watch below, no read time, so only the trust flag can keep
    // it out.
    IOSDevice untrusted = iosPhone("untrusted-1", "iPhone / iPad", std::nullopt, 50, std::nullopt);
    untrusted.needsTrust = true;
    IOSDevice charging = iosPhone("c", "Charging Phone", "iPhone15,2", 30, kNow);
    charging.isCharging = true;
    const QList<IOSDevice> devices = {
        iosPhone("z", "Zed’s iPhone", "iPhone19,7", 40, kNow.addingSeconds(-1799)),
        iosPhone("old", "Old iPhone", "iPhone19,7", 40, kNow.addingSeconds(-1800)),
        untrusted,
        iosPhone("none", "No Percent", "iPhone19,7", std::nullopt, kNow),
        iosPhone("w", "Anything", "Watch6,1", 70, std::nullopt),
        iosPhone("pad", "Ivo’s iPad", "iPad13,1", 80, kNow),
        iosPhone("pod", "Music", "iPod9,1", 90, kNow),
        charging,
    };
    // Neither side has a level here, so the pair takes the single value, 60. One charging side is
    // enough to mark the whole pair as charging.
    AirPodsReading chargingBud = pods("B Pods", 0x200A, std::nullopt, std::nullopt, 10);
    chargingBud.single = 60;
    chargingBud.rightCharging = true;
    // The level is the lower bud, 40 of 50 and 40. The case at 20 is lower still and is charging,
    // yet it changes neither the level nor the charging flag.
    AirPodsReading chargingCase = pods("A Pods", 0x2014, 50, 40, 0);
    chargingCase.caseLevel = 20;
    chargingCase.caseCharging = true;
    const QList<AirPodsReading> readings = {
        chargingBud, pods("C Pods", 0x1111, std::nullopt, 35, 1799), pods("Old Pods", 0x2014, 50, 50, 1800),
        pods("Case Only", 0x2014, std::nullopt, std::nullopt, 0), chargingCase};

    const QList<DeviceLevel> levels = DeviceWatch::makeLevels(devices, readings, kNow);
    EXPECT_EQ(levelIds(levels), (QStringList{"z", "w", "pad", "pod", "c", "airpods:A Pods", "airpods:B Pods",
                                             "airpods:C Pods"}));
    ASSERT_EQ(levels.size(), 8);
    // A device without a read time, the watch here, is dated now. The iPod counts as kind iPhone
    // but keeps its own symbol, and an AirPods model with no symbol of its own, 0x1111, gets the
    // plain one.
    const QList<DeviceLevel> expected = {
        {"z", "Zed’s iPhone", DeviceLevel::Kind::iPhone, "iphone.gen3", 40, false, kNow.addingSeconds(-1799)},
        {"w", "Anything", DeviceLevel::Kind::watch, "applewatch.watchface", 70, false, kNow},
        {"pad", "Ivo’s iPad", DeviceLevel::Kind::iPad, "ipad.gen2", 80, false, kNow},
        {"pod", "Music", DeviceLevel::Kind::iPhone, "ipodtouch", 90, false, kNow},
        {"c", "Charging Phone", DeviceLevel::Kind::iPhone, "iphone.gen3", 30, true, kNow},
        {"airpods:A Pods", "A Pods", DeviceLevel::Kind::airPods, "airpods.pro", 40, false, kNow},
        {"airpods:B Pods", "B Pods", DeviceLevel::Kind::airPods, "airpodsmax", 60, true,
         kNow.addingSeconds(-10)},
        {"airpods:C Pods", "C Pods", DeviceLevel::Kind::airPods, "airpods", 35, false,
         kNow.addingSeconds(-1799)}};
    EXPECT_EQ(levels, expected) << "a charging case and a case level never make the pair's level";
}

// The spacing includes its limit, so 120 s is due and 119 s is not. Each blocking case would be
// due by time alone: Low Power Mode has no earlier window, and the sleeping display has one 600 s
// old.
TEST(DeviceWatch, TimedWindowsAreSpacedAndNeverInLowPowerModeOrWithTheDisplayAsleep) {
    struct Case {
        const char* name;
        std::optional<Date> lastWindow;
        bool lowPower, displayAsleep, due;
    } const cases[] = {
        {"first window", std::nullopt, false, false, true},
        {"119 s after the last", kNow.addingSeconds(-119), false, false, false},
        {"120 s after the last", kNow.addingSeconds(-120), false, false, true},
        {"Low Power Mode", std::nullopt, true, false, false},
        {"display asleep", kNow.addingSeconds(-600), false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceWatch::timedWindowDue(kNow, c.lastWindow, c.lowPower, c.displayAsleep), c.due)
            << c.name;
    }
}

// No earlier restart means one is due at once; after that, exactly 10 s is enough.
TEST(DeviceWatch, ScanRestartsAtMostEveryTenSeconds) {
    EXPECT_TRUE(DeviceWatch::scanRestartDue(kNow, std::nullopt));
    EXPECT_FALSE(DeviceWatch::scanRestartDue(kNow, kNow.addingSeconds(-9)));
    EXPECT_TRUE(DeviceWatch::scanRestartDue(kNow, kNow.addingSeconds(-10)));
}

// With the first two arguments true, either of the last two is enough. If one of the first two is
// false, the third cannot make up for it.
TEST(DeviceWatch, IOSReReadsOnlyWhenNeededAndSpaced) {
    EXPECT_TRUE(DeviceWatch::needsBackgroundReads(true, true, true, false));
    EXPECT_FALSE(DeviceWatch::needsBackgroundReads(true, false, true, false));
    EXPECT_FALSE(DeviceWatch::needsBackgroundReads(false, true, true, false)) << "alerts not bound";
    EXPECT_TRUE(DeviceWatch::needsBackgroundReads(true, true, false, true)) << "a medium widget";

    struct Case {
        const char* name;
        std::optional<Date> last;
        bool needed, hasDevices, devicesTab, due;
    } const cases[] = {
        {"first", std::nullopt, true, true, false, true},
        {"299 s after", kNow.addingSeconds(-299), true, true, false, false},
        {"300 s after", kNow.addingSeconds(-300), true, true, false, true},
        {"nothing needs them", std::nullopt, false, true, false, false},
        {"no device", std::nullopt, true, false, false, false},
        {"the Devices tab reads them itself", std::nullopt, true, true, true, false},
    };
    // Time counts only when every other condition holds: the three cases that fail for another
    // reason have no earlier read, which would otherwise make them due at once.
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceWatch::backgroundReadDue(kNow, c.last, c.needed, c.hasDevices, c.devicesTab), c.due)
            << c.name;
    }
    // Opening the panel uses a shorter spacing of 60 s, and a false last argument blocks the read
    // even when there was none before.
    EXPECT_FALSE(DeviceWatch::panelOpenReadDue(kNow, kNow.addingSeconds(-59), true));
    EXPECT_TRUE(DeviceWatch::panelOpenReadDue(kNow, kNow.addingSeconds(-60), true));
    EXPECT_FALSE(DeviceWatch::panelOpenReadDue(kNow, std::nullopt, false));
}

// A settings suite of the test's own, emptied before and after.
class WarnLevelStore : public ::testing::Test {
protected:
    // The suite's name is the same in each run, so values left by a run that broke off would
    // otherwise be read as this test's own.
    void SetUp() override { defaults.removePersistentDomain(); }
    void TearDown() override { defaults.removePersistentDomain(); }
    Defaults defaults = Defaults::suite("test.devicewatch.warnat");
};

// The dictionary is taken whole or not at all: one text or one fraction discards the valid entries
// beside it. A double without a fraction counts as whole, so 40.0 is read as 40.
TEST_F(WarnLevelStore, OnlyADictionaryOfWholeNumbersIsRead) {
    struct Case {
        const char* name;
        std::function<void(Defaults&)> store;
        QHash<QString, qint64> thresholds;
    } const cases[] = {
        {"missing", [](Defaults&) {}, {}},
        {"not a dictionary", [](Defaults& d) { d.setInteger(DeviceWatch::kWarnAtKey, 30); }, {}},
        {"whole numbers",
         [](Defaults& d) {
             d.setDictionary(DeviceWatch::kWarnAtKey,
                             {{"U1", qint64(0)}, {"airpods:P", qint64(50)}, {"w", 40.0}});
         },
         {{"U1", 0}, {"airpods:P", 50}, {"w", 40}}},
        {"one text among them",
         [](Defaults& d) {
             d.setDictionary(DeviceWatch::kWarnAtKey, {{"U1", qint64(30)}, {"U2", "30"}});
         },
         {}},
        {"one fraction among them",
         [](Defaults& d) {
             d.setDictionary(DeviceWatch::kWarnAtKey, {{"U1", qint64(30)}, {"U2", 30.5}});
         },
         {}},
    };
    for (const Case& c : cases) {
        // The cases share one suite, so a value stored by the previous case must go before the
        // next is written.
        defaults.removePersistentDomain();
        c.store(defaults);
        const DeviceWatch watch(defaults);
        EXPECT_EQ(watch.thresholds(), c.thresholds) << c.name;
        // An id without a stored level warns at 20, also when the whole dictionary was rejected.
        EXPECT_EQ(watch.threshold("unknown"), 20) << c.name;
    }
}

// A stored 0 is a level of its own and not a missing one, so "U1" must stay 0 and not fall back to
// 20 when another id is set.
TEST_F(WarnLevelStore, SettingALevelWritesEveryLevelThenCallsBack) {
    defaults.setDictionary(DeviceWatch::kWarnAtKey, {{"U1", qint64(0)}});
    DeviceWatch watch(defaults);
    // Copied from the settings inside the callback, which shows what was already stored at that
    // moment. Reading them after setThreshold returns could not prove the order.
    std::optional<QVariantMap> storedWhenCalled;
    int calls = 0;
    watch.onThresholdChanged = [&] {
        ++calls;
        storedWhenCalled = defaults.dictionary(DeviceWatch::kWarnAtKey);
    };

    EXPECT_EQ(watch.threshold("airpods:P"), 20);
    watch.setThreshold(50, "airpods:P");
    EXPECT_EQ(watch.threshold("airpods:P"), 50);
    EXPECT_EQ(watch.threshold("U1"), 0);
    EXPECT_EQ(calls, 1);
    // The integers are given as qint64 so that the variants compare equal to the stored ones.
    const QVariantMap whole{{"U1", QVariant::fromValue<qint64>(0)},
                            {"airpods:P", QVariant::fromValue<qint64>(50)}};
    EXPECT_EQ(storedWhenCalled, whole) << "written before the callback runs";

    watch.setThreshold(-7, "U1");
    // A second watch on the same settings sees -7, so the level was written and not just kept in
    // memory. No range is enforced.
    EXPECT_EQ(DeviceWatch(defaults).threshold("U1"), -7) << "any integer is kept unchanged";
    EXPECT_EQ(calls, 2);
}

// Tests change the field directly, and the watch meets the new value the next time it asks.
class FakeLowPowerMode final : public LowPowerMode {
public:
    bool isEnabled() override { return on; }
    bool on = false;
};

class FakeDisplay final : public DisplaySleep {
public:
    bool isAsleep() override { return asleep; }
    bool asleep = false;
};

// Builds one entry of the scripted device list. The id is repeated as UniqueDeviceID inside the
// lockdown values, and the model is fixed because these tests vary only id and level.
QJsonObject simPhone(const QString& udid, qint64 percent) {
    return {{"udid", udid},
            {"lockdown", QJsonObject{{"UniqueDeviceID", udid}, {"DeviceName", "Phone"}, {"ProductType", "iPhone15,2"}}},
            {"battery", QJsonObject{{"BatteryCurrentCapacity", percent}, {"BatteryIsCharging", false}}}};
}

// A watch on a fake clock and scheduler, with a fake radio, Low Power Mode and display, and a
// bridge on scripted iOS devices; settings of its own.
class Cadence : public ::testing::Test {
protected:
    Cadence() {
        // The radio is on before the listener exists, so a test that does not touch it can expect
        // a scan as soon as listening is switched on.
        radio.setState(BluetoothRadioState::poweredOn);
        DeviceWatch::Dependencies parts;
        parts.clock = &clock;
        // The watch takes ownership of the listener, so tests reach it through watch->listener().
        // The clock, Low Power Mode and display are passed as plain pointers and stay with the
        // fixture.
        parts.listener = std::make_unique<AirPodsBroadcastListener>(radio, scheduler, clock);
        parts.lowPowerMode = &lowPower;
        parts.display = &display;
        watch = std::make_unique<DeviceWatch>(defaults, std::move(parts));
    }
    ~Cadence() override { defaults.removePersistentDomain(); }

    // Binds a bridge on the given devices (none: no bridge) and alert settings.
    void bind(const QJsonArray& devices) {
        // The scripted link reads its devices from this folder, so the file must be written and
        // closed before the link is built.
        QFile file(iosFolder.path() + "/ios.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"devices", devices}}).toJson());
        file.close();
        link = std::make_unique<SimMobileDevices>(iosFolder.path());
        bridge = std::make_unique<MobileDeviceBridge>(scheduler, *link, std::nullopt, clock, MobileDeviceBridge::Timing{});
        // The first read of the devices has to finish before the watch is bound, so that a count
        // taken after bind is a steady starting point.
        bridge->waitForWork();
        watch->bind(bridge.get(), &alerts);
        processQueuedEvents();
    }
    // The order matters: advancing runs what is due on the scheduler, such as the end of a window,
    // then the watch is ticked at the new time, and the wait lets a read it began finish before a
    // test counts it. Tests that never call bind have no bridge to wait for.
    void tickAfter(double seconds) {
        scheduler.advance(seconds);
        watch->tick(clock.now());
        if (bridge) bridge->waitForWork();
    }
    // Counts the sessions opened to device "P1". It needs the link, so bind must have been called
    // with a device of that id.
    int iosReads() { return link->counters("P1").sessions.load(); }
    // Timed windows opened so far, and whether one is open.
    int windows() const { return radio.starts; }

    ManualClock clock{kNow};
    ManualUptime uptime{100};
    ManualScheduler scheduler{clock, uptime};
    FakeAdvertisements radio;
    FakeLowPowerMode lowPower;
    FakeDisplay display;
    // A random name keeps tests that run at the same time from sharing settings. The alert
    // settings below use the same suite.
    Defaults defaults = Defaults::suite("test.devicewatch." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    AlertSettings alerts{defaults};
    QTemporaryDir iosFolder;
    std::unique_ptr<SimMobileDevices> link;
    std::unique_ptr<MobileDeviceBridge> bridge;
    // Declared last so that it is destroyed first, while the bridge, alert settings, clock, Low
    // Power Mode and display it points at still exist. The bridge follows its link for the same
    // reason.
    std::unique_ptr<DeviceWatch> watch;
};

TEST_F(Cadence, TimedWindowsAreSpacedAndSkippedUnrecordedInLowPowerModeOrWithTheDisplayAsleep) {
    watch->tick(clock.now());
    EXPECT_EQ(windows(), 0) << "listening is off";
    // Time zero for the sums below: the next window is due 120 s after this call.
    watch->setAirPodsNearby(true);
    EXPECT_EQ(defaults.boolean(DeviceWatch::kAirPodsNearbyKey), true);
    EXPECT_EQ(windows(), 1) << "switching on opens a window at once";
    EXPECT_TRUE(watch->listener().stopsOnFirst());
    scheduler.advance(DeviceWatch::kWindowSeconds);
    EXPECT_FALSE(radio.scanning) << "the window ends after 5 s";

    tickAfter(60);
    // 5 + 60 + 54 = 119 s, one short of the spacing.
    tickAfter(54);
    EXPECT_EQ(windows(), 1) << "119 s after the last window";
    lowPower.on = true;
    // At 120 s only Low Power Mode holds the window back, and 30 s later only the sleeping
    // display.
    tickAfter(1);
    EXPECT_EQ(windows(), 1) << "Low Power Mode";
    lowPower.on = false;
    display.asleep = true;
    tickAfter(30);
    EXPECT_EQ(windows(), 1) << "the display sleeps";
    display.asleep = false;
    // This tick comes at 153 s. Had the skipped window at 120 s or 150 s been recorded, the next
    // one would not be due before 240 s or 270 s.
    tickAfter(3);
    EXPECT_EQ(windows(), 2) << "the first tick after, since a skipped window is not recorded";

    // Opening the panel ignores the display but not Low Power Mode or the spacing.
    scheduler.advance(DeviceWatch::kWindowSpacingSeconds);
    display.asleep = true;
    lowPower.on = true;
    // The spacing has passed, so Low Power Mode alone blocks this call. It leaves no record, which
    // is why the same call can open a window at the same instant once the mode is off.
    watch->popoverOpened(clock.now());
    EXPECT_EQ(windows(), 2);
    lowPower.on = false;
    watch->popoverOpened(clock.now());
    EXPECT_EQ(windows(), 3);
}

TEST_F(Cadence, TheDevicesTabScansOnAndRestartsAtMostEveryTenSeconds) {
    watch->setDevicesTabVisible(true);
    EXPECT_EQ(radio.starts, 0) << "listening is off";
    watch->setAirPodsNearby(true);
    EXPECT_EQ(radio.starts, 1) << "switched on with the tab showing: the continuous scan";
    // A timed window has a stop scheduled; the tab's scan has none and runs until something ends
    // it.
    EXPECT_FALSE(watch->listener().hasPendingStop());
    // A restart needs 10 s but is checked only at ticks 3 s apart, so it falls on the fourth: 12
    // s, then 24 s. Each restart stops the radio once.
    for (int tick = 0; tick < 8; ++tick) tickAfter(3);  // 3 … 24 s
    EXPECT_EQ(radio.stops, 2) << "restarted at 12 s and 24 s";
    EXPECT_TRUE(radio.scanning);

    radio.setState(BluetoothRadioState::poweredOff);
    // 15 s pass, enough for one more restart if the radio were on.
    for (int tick = 0; tick < 5; ++tick) tickAfter(3);
    EXPECT_EQ(radio.stops, 2) << "no restart while the radio is off";

    radio.setState(BluetoothRadioState::poweredOn);
    // Hiding the tab withdraws the wish to scan although listening is still on; below, showing the
    // tab does not bring it back once listening is off.
    watch->setDevicesTabVisible(false);
    EXPECT_FALSE(watch->listener().wantsScan());
    watch->setAirPodsNearby(false);
    watch->setDevicesTabVisible(true);
    EXPECT_FALSE(watch->listener().wantsScan()) << "listening is off";
}

TEST_F(Cadence, TheSwitchIsSavedAndActedOnOnlyWhenItChangesAndPersists) {
    // Listening starts switched off, so this is no change and leaves no key behind.
    watch->setAirPodsNearby(false);
    EXPECT_FALSE(defaults.contains(DeviceWatch::kAirPodsNearbyKey)) << "the same value does nothing";

    AirPodsReading pods{.name = "Pods", .model = 0x2014, .left = 40, .right = 50};
    pods.seen = clock.now();
    // While the watch does not persist, the switch still changes in memory, but nothing is saved
    // and no scan starts.
    watch->setPersists(false);
    watch->setAirPodsNearby(true);
    EXPECT_FALSE(defaults.contains(DeviceWatch::kAirPodsNearbyKey));
    EXPECT_EQ(windows(), 0) << "nothing starts while it does not persist";
    // Puts a reading in without the radio. The levels do not have to follow by themselves, so they
    // are rebuilt explicitly.
    watch->listener().injectReadings({pods});
    watch->rebuildLevels(clock.now());
    ASSERT_EQ(levelIds(watch->levels()), QStringList({"airpods:Pods"}));

    watch->setPersists(true);
    watch->setAirPodsNearby(false);
    EXPECT_TRUE(watch->levels().isEmpty()) << "switching off removes the AirPods at once";
    EXPECT_TRUE(watch->listener().readings().isEmpty());
    EXPECT_EQ(defaults.boolean(DeviceWatch::kAirPodsNearbyKey), false);
    // A new watch reads the saved value, so the switch stays off after a restart.
    EXPECT_TRUE(DeviceWatch(defaults).airPodsNearby() == false);
}

TEST_F(Cadence, IOSDevicesAreReReadInTheBackgroundOnlyWhileSomethingNeedsThem) {
    // Switched off before binding, so the ticks below have nothing that asks for a re-read.
    alerts.setDeviceLow(false);
    bind({simPhone("P1", 80)});
    // Attaching may open sessions of its own, so later counts are compared with this one.
    const int atAttach = iosReads();
    tickAfter(30);
    tickAfter(600);
    EXPECT_EQ(iosReads(), atAttach) << "neither the device-low alert nor a medium widget";

    // The 630 s that passed without need do not matter: no background read was recorded, so the
    // first tick with a need reads at once.
    watch->setWidgetNeedsDevices(true);
    tickAfter(30);
    EXPECT_EQ(iosReads(), atAttach + 1) << "the first tick re-reads";
    tickAfter(299);
    EXPECT_EQ(iosReads(), atAttach + 1);
    watch->setDevicesTabVisible(true);
    // 300 s after the last read it is due by time, so only the visible tab holds it back.
    tickAfter(1);
    EXPECT_EQ(iosReads(), atAttach + 1) << "never while the Devices tab shows";
    watch->setDevicesTabVisible(false);
    watch->setWidgetNeedsDevices(false);
    alerts.setDeviceLow(true);
    // At 301 s the read is still owed, since the tick with the tab showing was not recorded as
    // one. This time the alert is the only need.
    tickAfter(1);
    EXPECT_EQ(iosReads(), atAttach + 2) << "the device-low alert needs them too";

    // Opening the panel re-reads 60 s after the last re-read, whatever needs them.
    alerts.setDeviceLow(false);
    // With the alert and the widget both off, a background read is ruled out, so the panel's own
    // 60 s rule must cause the read at the end.
    scheduler.advance(59);
    watch->popoverOpened(clock.now());
    bridge->waitForWork();
    EXPECT_EQ(iosReads(), atAttach + 2);
    scheduler.advance(1);
    watch->popoverOpened(clock.now());
    bridge->waitForWork();
    EXPECT_EQ(iosReads(), atAttach + 3);
}

// The bridge, the watch and the feed on one clock: a phone's level reaches the widget's file, and
// leaves it when the reading of the detached phone is half an hour old.
TEST(DevicesToWidget, APhoneReachesTheLevelsAndTheFileAndLeavesBothAfterHalfAnHour) {
    QTemporaryDir folder;
    // Sends the widget's snapshot file to the temporary folder, which also holds the device list.
    // It has to be set before the feed writes or the test reads the file.
    qputenv("KESTRIN_GROUP_DIR", folder.path().toUtf8());
    QFile ios(folder.path() + "/ios.json");
    ASSERT_TRUE(ios.open(QIODevice::WriteOnly));
    ios.write(QJsonDocument(QJsonObject{{"devices", QJsonArray{simPhone("P1", 15)}}}).toJson());
    ios.close();

    MonitorHarness harness;
    harness.build();
    Defaults defaults = Defaults::suite("test.devicestowidget." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    FakeAdvertisements radio;
    DeviceWatch::Dependencies parts;
    // Watch, listener, bridge and feed all take the harness's clock, and the listener and bridge
    // its scheduler, so one advance ages the reading for all of them.
    parts.clock = &harness.clock;
    parts.listener = std::make_unique<AirPodsBroadcastListener>(radio, harness.scheduler, harness.clock);
    DeviceWatch watch(defaults, std::move(parts));
    SimMobileDevices link(folder.path());
    MobileDeviceBridge bridge(harness.scheduler, link, std::nullopt, harness.clock, MobileDeviceBridge::Timing{});
    // Does nothing when asked to reload and never calls back with configurations, so the test
    // depends on the written file and not on a widget.
    class NoWidgets final : public WidgetCenter {
        void reloadAllTimelines() override {}
        void reloadTimelines(const QString&) override {}
        void currentConfigurations(QObject*, std::function<void(const QList<WidgetConfiguration>&)>) override {}
    } center;
    WidgetFeed feed(WidgetFeed::Dependencies{&harness.clock, &center, &watch, defaults, QString("1")});
    AlertSettings alerts(defaults);
    // The manual clock stands still while the bridge works, so this is also the time of the
    // reading.
    const Date readAt = harness.clock.now();

    // The order makes the first snapshot complete: the bridge has its reading, the watch is bound
    // to it, then the feed starts, and the queued events carry the level into the file.
    bridge.waitForWork();
    watch.bind(&bridge, &alerts);
    feed.start(harness.monitor.get());
    processQueuedEvents();
    ASSERT_EQ(watch.levels().size(), 1);
    EXPECT_EQ(watch.levels().first().percent, 15);
    // Checked before the lines below look inside the result, which is empty when there is no file
    // to read.
    ASSERT_TRUE(WidgetSnapshotFile::read());
    ASSERT_EQ(WidgetSnapshotFile::read()->devices.size(), 1);
    EXPECT_EQ(WidgetSnapshotFile::read()->devices.first().percent, 15);

    // Detached: the bridge holds the reading, so the level stays until the reading is 1800 s old.
    QFile::remove(folder.path() + "/ios.json");
    ASSERT_TRUE(ios.open(QIODevice::WriteOnly));
    ios.write(R"({"devices": []})");
    ios.close();
    // The link does not have to notice the rewritten file by itself. The wait lets the bridge
    // handle the phone's departure before time moves on.
    link.reload();
    bridge.waitForWork();
    // Subtracts the time already passed since the reading, so the clock lands on exactly 1799 s
    // whatever the steps above used.
    harness.scheduler.advance(1799 - harness.clock.now().secondsSince(readAt));
    watch.tick(harness.clock.now());
    // The tick changes the levels; the feed's write may follow through queued events, so they run
    // before the file is read.
    processQueuedEvents();
    EXPECT_EQ(watch.levels().size(), 1) << "1799 s after the reading";
    EXPECT_EQ(WidgetSnapshotFile::read()->devices.size(), 1);
    // One more second reaches the limit of 1800 s, where the level leaves both the watch and the
    // file.
    harness.scheduler.advance(1);
    watch.tick(harness.clock.now());
    processQueuedEvents();
    EXPECT_TRUE(watch.levels().isEmpty()) << "1800 s after the reading";
    EXPECT_TRUE(WidgetSnapshotFile::read()->devices.isEmpty());
    qunsetenv("KESTRIN_GROUP_DIR");
    defaults.removePersistentDomain();
}

}  // namespace
