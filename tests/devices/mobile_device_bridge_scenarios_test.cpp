// The bridge on the scripted iOS devices of a fixture folder: attach, re-reads, failures, hangs,
// detach, the watches, and the readings kept across launches.
#include "battery/energy_log.h"
#include "devices/mobile_device_bridge.h"
#include "devices/stored_readings.h"
#include "event_wait.h"
#include "platform/linux/linux_mobile_devices.h"
#include "platform/manual_scheduler.h"
#include "platform/sim/sim_mobile_devices.h"

#include "qt_printers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

const QString kPhone = "PHONE-UDID";

// Builds a charging phone with the percent the test picks. The reads list scripts one outcome per
// session, beginning with the read at attach; without a list the reads succeed. The registry
// values amount to 2700 / 3000 = 90 % health.
QJsonObject phoneEntry(qint64 percent, const QJsonArray& reads = {}) {
    QJsonObject device{
        {"udid", kPhone},
        {"lockdown", QJsonObject{{"UniqueDeviceID", kPhone}, {"DeviceName", "Phone"}, {"ProductType", "iPhone15,2"}}},
        {"battery", QJsonObject{{"BatteryCurrentCapacity", percent}, {"BatteryIsCharging", true}}},
        {"registry", QJsonObject{{"DesignCapacity", 3000}, {"AppleRawMaxCapacity", 2700}, {"CycleCount", 300}}},
        {"reads", reads}};
    return device;
}

QJsonObject withWatch(QJsonObject device, std::optional<qint64> watchPercent) {
    QJsonObject watch{{"id", "W1"}, {"ProductType", "Watch6,1"}, {"ProductVersion", "10.5"}};
    // A missing percent leaves the key out instead of writing null, which is how a watch that
    // gives no level is scripted.
    if (watchPercent) watch.insert("BatteryCurrentCapacity", *watchPercent);
    device.insert("watches", QJsonArray{watch});
    return device;
}

// A fresh suite name per call keeps readings saved by one test, or by an earlier run, out of
// another.
QString uniqueSuite() {
    return "test.bridge." + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Restores the process-wide switch whatever a test set it to.
struct PersistenceSwitch {
    explicit PersistenceSwitch(bool disabled) { MobileDeviceBridge::persistenceDisabled = disabled; }
    // Sets false, not the value found at construction, so two of these must not be nested: the end
    // of the inner one would switch persistence back on for the outer.
    ~PersistenceSwitch() { MobileDeviceBridge::persistenceDisabled = false; }
};

// Runs a bridge on a simulated link that reads ios.json from a temporary folder. A test writes the
// file, calls start() and then looks at the list. start() and refresh() wait for the reads they
// cause; changeDevices() does not, so a test that needs the detach finished calls waitForWork()
// itself.
class BridgeScenario : public ::testing::Test {
protected:
    void writeDevices(const QJsonArray& devices) {
        // The file closes when this object goes out of scope, so its content is complete before
        // changeDevices() asks for a reload. A failed assertion leaves this helper only; the
        // calling test goes on.
        QFile file(folder.path() + "/ios.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{"devices", devices}}).toJson());
    }
    // Rewrites the fixture and lets the link announce what changed.
    void changeDevices(const QJsonArray& devices) {
        writeDevices(devices);
        link->reload();
    }
    void start(Scheduler& scheduler, const Clock& clock, MobileDeviceBridge::Timing timing = {}) {
        // The bridge is built on *link, so a second start() needs bridge.reset() first; otherwise
        // the old bridge would outlive the link that is replaced here.
        link = std::make_unique<SimMobileDevices>(folder.path());
        bridge = std::make_unique<MobileDeviceBridge>(scheduler, *link, store, clock, timing);
        bridge->waitForWork();
    }
    void refresh() {
        bridge->refresh();
        bridge->waitForWork();
    }
    std::optional<IOSDevice> listed(const QString& id) const {
        for (const IOSDevice& device : bridge->devices()) {
            if (device.id == id) return device;
        }
        return std::nullopt;
    }
    bool isConnected(const QString& id) const {
        // Compares the id in the record, not the map's key. Held readings are not in this map,
        // which is how the tests tell an attached device from one that is merely still listed.
        for (const auto& [key, device] : bridge->connected()) {
            if (device.id == id) return true;
        }
        return false;
    }

    QTemporaryDir folder;
    Defaults store = Defaults::suite(uniqueSuite());
    // Declared before the bridge so that it is destroyed after it.
    std::unique_ptr<SimMobileDevices> link;
    std::unique_ptr<MobileDeviceBridge> bridge;
};

// Real time: the reads run on threads of their own.
class LiveBridgeScenario : public BridgeScenario {
protected:
    void start(MobileDeviceBridge::Timing timing = {}) { BridgeScenario::start(Scheduler::main(), Clock::system(), timing); }
};

// A moved clock: only moved while no read runs.
class ClockedBridgeScenario : public BridgeScenario {
protected:
    void start() { BridgeScenario::start(scheduler, clock); }

    ManualClock clock{Date{780000000.0}};
    ManualUptime uptime;
    // Built on the clock and uptime above, which must therefore be declared first. advance() moves
    // that same clock, so the age of a reading and the timers stay in step.
    ManualScheduler scheduler{clock, uptime};
};

TEST_F(LiveBridgeScenario, ThreeRefusedReReadsHoldThePhoneAndAGoodOneListsItAgain) {
    // The attach read takes the first ok and each refresh the next entry: refuse, nosession and
    // refuse are failures one to three, ok lists the phone again, and the last refuse is failure
    // one of a new count. A refused connection and a failed session count alike.
    writeDevices({phoneEntry(80, {"ok", "refuse", "nosession", "refuse", "ok", "refuse"})});
    start();
    ASSERT_TRUE(isConnected(kPhone));
    EXPECT_EQ(listed(kPhone)->batteryPercent, 80);

    refresh();
    refresh();
    EXPECT_TRUE(isConnected(kPhone)) << "listed after the first and second failure";
    refresh();
    EXPECT_FALSE(isConnected(kPhone)) << "the third leaves the attached readings";
    ASSERT_TRUE(bridge->lingering().contains(kPhone)) << "and its reading is held";
    EXPECT_TRUE(listed(kPhone)) << "still shown while held";

    refresh();
    EXPECT_TRUE(isConnected(kPhone)) << "a good read lists it again";
    EXPECT_FALSE(bridge->lingering().contains(kPhone));
    refresh();
    EXPECT_TRUE(isConnected(kPhone)) << "the count started anew: one failure does not drop it";
}

TEST_F(LiveBridgeScenario, AHungReadHitsItsDeadlineAndTheDeviceIsSkippedForAWhile) {
    QJsonObject device = phoneEntry(80, {"ok", "hang", "ok"});
    device.insert("hangSeconds", 2.0);
    writeDevices({device});
    // The 2 s hang outlasts the 0.3 s deadline, and the device is then skipped for 1 s. The two
    // re-reads after the missed deadline must both fall within that second.
    start({.readDeadlineSeconds = 0.3, .skipSeconds = 1.0});
    const SimMobileDevices::Counters& asked = link->counters(kPhone);
    ASSERT_TRUE(isConnected(kPhone));

    refresh();
    EXPECT_EQ(asked.sessions, 2);
    EXPECT_TRUE(isConnected(kPhone)) << "one missed deadline is one failure";
    refresh();
    EXPECT_EQ(asked.sessions, 2) << "a skipped read does not ask the device";
    EXPECT_TRUE(isConnected(kPhone));
    refresh();
    EXPECT_FALSE(isConnected(kPhone)) << "the second skipped re-read is the third failure";
    EXPECT_TRUE(listed(kPhone)) << "held";

    // Waits out the skip. About 1.4 s have passed since the hang began, so the 2 s read can still
    // be running; the new session opens beside it instead of waiting for it.
    QThread::msleep(1100);
    refresh();
    EXPECT_EQ(asked.sessions, 3) << "read again once the skip is over";
    EXPECT_TRUE(isConnected(kPhone));
}

TEST_F(LiveBridgeScenario, AResultThatFinishesAfterTheDetachIsStoredFirstThenHeld) {
    // The script goes by session number, and the attach read has already used the first place, so
    // the refresh meets the hang. After 0.5 s that read still delivers its 75 %.
    QJsonObject slow = phoneEntry(75, {"ok", "hang"});
    slow.insert("hangSeconds", 0.5);
    writeDevices({phoneEntry(80)});
    start();
    changeDevices({slow});  // the same attachment, now answering slowly with 75 %
    // The refresh() helper would wait for the read to end. The loop below goes on until the second
    // session is open, so the detach lands while the read runs.
    bridge->refresh();
    while (link->counters(kPhone).sessions < 2) QThread::msleep(5);
    changeDevices({});  // detached while the read runs
    bridge->waitForWork();

    EXPECT_TRUE(bridge->connected().empty());
    ASSERT_TRUE(bridge->lingering().contains(kPhone));
    // With the detach handled before the result was stored, the held reading would be the 80 from
    // the attach.
    EXPECT_EQ(bridge->lingering().at(kPhone).device.batteryPercent, 75) << "the late reading is the one held";
    EXPECT_EQ(listed(kPhone)->batteryPercent, 75);
}

TEST_F(LiveBridgeScenario, EditingTheFixtureDetachesAndAttaches) {
    writeDevices({phoneEntry(80)});
    start();
    // The bridge's worker finishes what a turn of the loop handed it before each look.
    const auto becomesConnected = [this](bool connected) {
        return waitFor([&] {
            bridge->waitForWork();
            return isConnected(kPhone) == connected;
        });
    };
    // writeDevices() asks for no reload, unlike changeDevices(), so the link has to notice the
    // edit of the file by itself.
    writeDevices({});
    EXPECT_TRUE(becomesConnected(false)) << "the file's change detaches the phone";
    writeDevices({phoneEntry(70)});
    EXPECT_TRUE(becomesConnected(true)) << "and attaches it again";
    // 70 instead of 80 shows that the phone was read anew and that this is not its held reading.
    EXPECT_EQ(listed(kPhone)->batteryPercent, 70);
}

TEST_F(LiveBridgeScenario, AnUntrustedDeviceIsAPlaceholderAtAttachOnlyAndNeverHeldOrSaved) {
    QJsonObject device = phoneEntry(80);
    device.insert("trusted", false);
    writeDevices({device});
    start();
    ASSERT_EQ(bridge->devices().size(), 1);
    const IOSDevice placeholder = bridge->devices().first();
    EXPECT_EQ(placeholder.id, "untrusted-1");
    EXPECT_EQ(placeholder.name, "iPhone / iPad");
    EXPECT_TRUE(placeholder.needsTrust);
    EXPECT_FALSE(placeholder.batteryPercent);
    EXPECT_EQ(link->counters(kPhone).pairingRequests, 1);

    refresh();
    refresh();
    EXPECT_EQ(bridge->devices().size(), 1) << "re-reads store no placeholder and count failures";
    refresh();
    EXPECT_TRUE(bridge->devices().isEmpty()) << "dropped at the third, and not held";
    // One request comes from the attach and three from the refreshes.
    EXPECT_EQ(link->counters(kPhone).pairingRequests, 4) << "every read asks once";
    // The saved list is empty, so a later launch finds no trace of the placeholder.
    EXPECT_EQ(store.data(StoredReadings::kKey), QByteArray("[]"));
}

TEST_F(LiveBridgeScenario, OnlyAPhoneAsksForItsWatches) {
    // The tablet's fixture has a watch too, so its zero companion requests come from the rule and
    // not from having nothing to report.
    QJsonObject tablet = withWatch(phoneEntry(70), 50);
    tablet.insert("udid", "TABLET");
    tablet.insert("lockdown", QJsonObject{{"UniqueDeviceID", "TABLET"}, {"DeviceName", "Tablet"}, {"ProductType", "iPad13,4"}});
    writeDevices({tablet, withWatch(phoneEntry(80), 60)});
    start();
    refresh();
    EXPECT_EQ(link->counters("TABLET").companionRequests, 0);
    EXPECT_GT(link->counters(kPhone).companionRequests, 0);
    EXPECT_TRUE(listed("watch:W1"));
}

TEST_F(ClockedBridgeScenario, AWatchReReadWithoutAPercentKeepsItsLastLevelAndTheCachesSpareRequests) {
    writeDevices({withWatch(phoneEntry(80), 64)});
    start();
    const Date firstRead = clock.now();
    ASSERT_TRUE(listed("watch:W1"));
    EXPECT_EQ(listed("watch:W1")->batteryPercent, 64);
    EXPECT_EQ(listed("watch:W1")->pairedPhoneName, "Phone");
    EXPECT_EQ(listed("watch:W1")->model, "Watch6,1");
    // Bound by reference, so the later checks see the link's running total.
    const SimMobileDevices::Counters& asked = link->counters(kPhone);
    EXPECT_EQ(asked.companionRequests, 5) << "the list, the percent, the charging flag, the model and the version";

    changeDevices({withWatch(phoneEntry(79), std::nullopt)});
    scheduler.advance(10);
    refresh();
    EXPECT_EQ(asked.companionRequests, 5) << "watches are read at most once a minute";

    // 10 + 51 = 61 s since the first watch read, past the one-minute limit. Only the percent and
    // the charging flag are requested, hence 5 + 2 = 7: the list is under ten minutes old, and the
    // model and version are known.
    scheduler.advance(51);
    refresh();
    EXPECT_EQ(asked.companionRequests, 7) << "the list and the model are not asked again";
    const IOSDevice kept = *listed("watch:W1");
    EXPECT_EQ(kept.batteryPercent, 64);
    EXPECT_EQ(kept.isCharging, std::nullopt);
    EXPECT_EQ(kept.readAt, firstRead) << "the read time stays the old one";
    EXPECT_EQ(kept.model, "Watch6,1");

    changeDevices({withWatch(phoneEntry(78), 50)});
    scheduler.advance(61);
    refresh();
    EXPECT_EQ(listed("watch:W1")->batteryPercent, 50) << "a fresh percent wins";
    EXPECT_EQ(listed("watch:W1")->readAt, clock.now());
}

TEST_F(ClockedBridgeScenario, ADetachHoldsThePhoneAndItsWatchWithALevelUntilTheHoldLapses) {
    writeDevices({withWatch(phoneEntry(80), 64)});
    start();
    changeDevices({});
    bridge->waitForWork();
    EXPECT_TRUE(bridge->connected().empty());
    EXPECT_EQ(bridge->devices().size(), 2) << "both held";
    // Both readings were taken at the clock's present time, so their hold lasts the full 1800 s.
    // The list empties with the sweep at 1801 s.
    scheduler.advance(1800);
    EXPECT_EQ(bridge->devices().size(), 2) << "the sweep comes a second after the hold ends";
    scheduler.advance(1);
    EXPECT_TRUE(bridge->devices().isEmpty());
}

TEST_F(ClockedBridgeScenario, RestoringHoldsReadingsUnderHalfAnHourOldAndNoneFromTheFuture) {
    const Date now = clock.now();
    const auto record = [](const QString& id, std::optional<Date> readAt) {
        IOSDevice device{.id = id, .name = id};
        device.batteryPercent = 50;
        device.readAt = readAt;
        return device;
    };
    // The ages sit around the limits: 1799 s is under the half hour and 1800 s is not, 30 s ahead
    // is tolerated and 61 s ahead refused, and a record without a time is dropped. No fixture file
    // is written, so what gets listed comes from the store.
    store.setData(StoredReadings::kKey,
                  *StoredReadings::encode({record("1799s", now.addingSeconds(-1799)),
                                           record("1800s", now.addingSeconds(-1800)),
                                           record("ahead30s", now.addingSeconds(30)),
                                           record("ahead61s", now.addingSeconds(61)),
                                           record("undated", std::nullopt)}));
    start();
    bridge->restoreReadings();
    QStringList ids;
    for (const IOSDevice& device : bridge->devices()) ids << device.id;
    EXPECT_EQ(ids, (QStringList{"1799s", "ahead30s"}));

    // The 1799 s old reading has 1 s of its half hour left, but a hold lasts at least 45 s. It
    // ends at 45 s and the sweep follows at 46 s.
    scheduler.advance(46);  // the first hold ends 45 s from now
    ASSERT_EQ(bridge->devices().size(), 1);
    EXPECT_EQ(bridge->devices().first().id, "ahead30s");
}

TEST_F(ClockedBridgeScenario, AnUndecodableStoredValueRestoresNothingAndIsKept) {
    // The record lacks its name, so the value does not decode. The bytes must stay as they are, or
    // a failed restore would destroy what was saved.
    const QByteArray missingName = R"([{"id":"a","needsTrust":false,"viaWiFi":false,"batteryPercent":5}])";
    store.setData(StoredReadings::kKey, missingName);
    start();
    bridge->restoreReadings();
    EXPECT_TRUE(bridge->devices().isEmpty());
    EXPECT_EQ(store.data(StoredReadings::kKey), missingName);
}

TEST_F(ClockedBridgeScenario, PublishedReadingsAreSavedExceptWhilePersistenceIsDisabled) {
    writeDevices({withWatch(phoneEntry(80), 64)});
    {
        PersistenceSwitch disabled(true);
        start();
        ASSERT_EQ(bridge->devices().size(), 2);
        EXPECT_FALSE(store.contains(StoredReadings::kKey));
        // The first bridge ends while the switch is still set and before start() replaces the link
        // it was built on.
        bridge.reset();
    }
    start();
    const auto saved = store.data(StoredReadings::kKey);
    ASSERT_TRUE(saved);
    // Fields without a value are left out of the JSON and not written as null.
    EXPECT_FALSE(saved->contains("null")) << saved->toStdString();
    const auto records = StoredReadings::decode(*saved);
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, bridge->devices());
}

TEST(MobileDeviceBridgeLink, WithoutTheLibraryTheBridgeIsUnavailableAndStillReReadsOnItsTimer) {
    LinuxMobileDevices missing(ImobiledeviceLibrary::load("libkestrin-no-such-library.so.0",
                                                          ImobiledeviceLibrary::kPlistLibrary));
    QStringList lines;
    // The override outlasts this scope unless taken back, and its lambda refers to the local
    // lines, so it is reset further down before the test ends.
    EnergyLog::overrideForTesting(true, [&lines](const QString& line) { lines << line; });
    ManualClock clock;
    ManualUptime uptime;
    ManualScheduler scheduler(clock, uptime);
    MobileDeviceBridge bridge(scheduler, missing, std::nullopt, clock, {});
    // Gives a queued answer to the subscription its turn, so that unavailable is the settled
    // result and not just the state before the first turn.
    QCoreApplication::processEvents();
    EXPECT_FALSE(bridge.available());
    bridge.startPeriodic();
    EXPECT_EQ(scheduler.repeatingIntervals(), (std::vector<double>{12}));
    bridge.waitForWork();
    EXPECT_TRUE(bridge.devices().isEmpty());
    EnergyLog::overrideForTesting(false, {});
    EXPECT_TRUE(lines.join("").contains("MobileDeviceBridge.startPeriodic")) << lines.join("").toStdString();
}

TEST(MobileDeviceBridgeLink, ALinkThatAcceptsTheSubscriptionMakesTheBridgeAvailableOneTurnLater) {
    QTemporaryDir folder;
    QFile file(folder.path() + "/ios.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"devices": []})");
    // Closing flushes the buffered text, so the link finds complete JSON.
    file.close();
    SimMobileDevices link(folder.path());
    MobileDeviceBridge bridge(Scheduler::main(), link, std::nullopt, Clock::system(), {});
    EXPECT_FALSE(bridge.available());
    QCoreApplication::processEvents();
    EXPECT_TRUE(bridge.available());
}

TEST(MobileDeviceBridgeRules, TheSelfTestAndTheRenderModesDisablePersistence) {
    struct Case {
        QStringList arguments;
        bool disabled;
    } const cases[] = {
        {{"kestrin"}, false},
        {{"kestrin", "--selftest"}, true},
        {{"kestrin", "--selftest", "--devicesoak", "1"}, true},
        {{"kestrin", "--rendermenubar", "out.png"}, true},
        {{"kestrin", "--render"}, true},
        {{"kestrin", "-uiTestingRenderFilmAssets", "out"}, true},
        {{"kestrin", "-uiTestingRenderWebShots", "out", "--press"}, true},
        {{"kestrin", "--energylog"}, false},
        {{"kestrin", "-selftest", "x--render"}, false},
    };
    // The option must open the argument, as x--render shows, and needs both dashes, as -selftest
    // shows. Longer options such as --rendermenubar count like --render itself.
    for (const Case& c : cases)
        EXPECT_EQ(MobileDeviceBridge::disablesPersistence(c.arguments), c.disabled) << c.arguments.join(' ').toStdString();
}

TEST(MobileDeviceBridgeRules, WatchesAreReadOnceAMinuteAndTheirListIsReusedForTenMinutes) {
    const Date now{780000000.0};
    EXPECT_TRUE(MobileDeviceBridge::watchReadDue(now, std::nullopt));
    // 59.9 s is too early and exactly 60 s is due; below, a list is reused at 599 s and no longer
    // at exactly 600 s.
    EXPECT_FALSE(MobileDeviceBridge::watchReadDue(now, now.addingSeconds(-59.9)));
    EXPECT_TRUE(MobileDeviceBridge::watchReadDue(now, now.addingSeconds(-60)));
    const QStringList ids{"W1"};
    EXPECT_EQ(MobileDeviceBridge::reusableWatchIDs(now, std::pair{ids, now.addingSeconds(-599)}), ids);
    EXPECT_EQ(MobileDeviceBridge::reusableWatchIDs(now, std::pair{ids, now.addingSeconds(-600)}), std::nullopt);
    EXPECT_EQ(MobileDeviceBridge::reusableWatchIDs(now, std::nullopt), std::nullopt);
}

}  // namespace
