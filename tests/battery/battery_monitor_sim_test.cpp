/*
 * Runs a BatteryMonitor end to end against fixture files copied to a temporary folder.
 * SimulatedLaptop keeps the four simulated backends on that folder and turns them into one
 * snapshot per call, counting the calls. The test builds the monitor, rewrites the power-source
 * file, and waits for SimPowerEvents to bring the change through to the published snapshot, the
 * log, the timer period and the timeline. Waiting is by condition, since real timers decide when
 * things happen.
 */
#include "battery/battery_monitor.h"

#include "battery/battery_reader.h"
#include "battery/monitor_test_support.h"
#include "event_wait.h"
#include "platform/sim/sim_backends.h"
#include "platform/sim/sim_power_events.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "test_paths.h"

// A monitor on the simulated laptop with the real main loop, timers and fixture watcher: plugging
// the charger in is an edit of the power-source file.
namespace {

// Copies the files of one folder only, not its subfolders. QFile::copy refuses to overwrite, so
// the target must not hold files of the same names.
bool copyFolder(const QString& from, const QString& to) {
    for (const QString& file : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(QDir(from).filePath(file), QDir(to).filePath(file))) return false;
    }
    return true;
}

// The fixture's internal battery plugged in and charging.
QByteArray chargingPowerSources(const QByteArray& onBattery) {
    QJsonObject file = QJsonDocument::fromJson(onBattery).object();
    QJsonArray sources = file.value("sources").toArray();
    QJsonObject battery = sources.at(0).toObject();
    battery.insert("Power Source State", "AC Power");
    battery.insert("Is Charging", true);
    battery.insert("Time to Full Charge", 95);
    // Qt's JSON values are copies, so the edited battery goes back into the array and the array
    // back into the object; otherwise the output would still show the old state.
    sources.replace(0, battery);
    file.insert("sources", sources);
    return QJsonDocument(file).toJson();
}

class SimulatedLaptop {
public:
    explicit SimulatedLaptop(const QString& folder)
        : registry_(SimBackends::batteryRegistry(folder)),
          powerSources_(SimBackends::powerSources(folder)),
          lowPowerMode_(SimBackends::lowPowerMode(folder)),
          smc_(SimBackends::smcClient(folder)) {}

    std::optional<BatterySnapshot> read() {
        ++reads;
        const BatteryReader::Backends backends{*registry_, *powerSources_, *lowPowerMode_, *smc_};
        return BatteryReader::read(backends, gate_, Date::now());
    }
    bool hasBattery() { return registry_->batteryProperties().has_value(); }

    int reads = 0;

private:
    std::unique_ptr<BatteryRegistry> registry_;
    std::unique_ptr<PowerSources> powerSources_;
    std::unique_ptr<LowPowerMode> lowPowerMode_;
    std::unique_ptr<SmcClient> smc_;
    // One gate state serves all reads of this laptop, so whatever BatteryReader keeps in it
    // carries over from one read to the next.
    BatteryReader::GateState gate_;
};

TEST(BatteryMonitorOnTheSimulatedLaptop, PluggingInPublishesChargingAndReadsEverySecond) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(copyFolder(testpaths::fixtures() + "/platform/macbook", folder.path()));
    SimulatedLaptop laptop(folder.path());
    MenuBarLog log;

    BatteryMonitor::Dependencies dependencies;
    // Holds the laptop by reference, which is why the laptop is declared before the monitor and
    // outlives it.
    dependencies.read = [&laptop] { return laptop.read(); };
    dependencies.events = std::make_unique<SimPowerEvents>(folder.path());
    dependencies.hasBattery = laptop.hasBattery();
    QTemporaryDir records;
    NoRunningApps apps;
    dependencies.store = std::make_unique<HistoryStore>(QDir(records.path()).filePath("history.json"));
    dependencies.heatLog = std::make_unique<HeatEventLog>(QDir(records.path()).filePath("heatlog.json"));
    dependencies.timeline = std::make_unique<TimelineStore>(QDir(records.path()).filePath("timeline.jsonl"),
                                                            Clock::system(), apps);
    BatteryMonitor monitor(std::move(dependencies));
    ASSERT_TRUE(monitor.snapshot());
    EXPECT_FALSE(monitor.snapshot()->isPluggedIn);
    EXPECT_TRUE(monitor.hasPowerSourceSignal());
    EXPECT_EQ(monitor.timerIntervalSeconds(), BatteryMonitor::kIdleIntervalSeconds);

    const QString file = QDir(folder.path()).filePath("powersources.json");
    QFile current(file);
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    const QByteArray charging = chargingPowerSources(current.readAll());
    current.close();
    // QSaveFile writes to a temporary file and renames it over the old one in commit, so the
    // watcher cannot meet a half-written JSON file.
    QSaveFile edit(file);
    ASSERT_TRUE(edit.open(QIODevice::WriteOnly));
    edit.write(charging);
    ASSERT_TRUE(edit.commit());

    ASSERT_TRUE(waitFor([&] { return monitor.snapshot()->isCharging; }, 10000));
    EXPECT_TRUE(monitor.snapshot()->isPluggedIn);
    EXPECT_TRUE(log.lines().contains("battery charging (was on battery) via iops"))
        << log.lines().join("\n").toStdString();
    EXPECT_EQ(monitor.timerIntervalSeconds(), BatteryMonitor::kBurstIntervalSeconds);
    ASSERT_TRUE(monitor.burstEndsAt());

    // The idle timer would take 30 s for one read; the burst reads once a second.
    const int readsAtPlugIn = laptop.reads;
    EXPECT_TRUE(waitFor([&] { return laptop.reads >= readsAtPlugIn + 3; }, 20000))
        << laptop.reads - readsAtPlugIn << " reads";
    EXPECT_EQ(monitor.timerIntervalSeconds(), BatteryMonitor::kBurstIntervalSeconds);
    ASSERT_FALSE(monitor.timeline().samples().isEmpty());
    EXPECT_TRUE(monitor.timeline().samples().last().charging) << "the plug change is recorded at once";
}

}  // namespace
