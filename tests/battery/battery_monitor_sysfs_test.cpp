#include "battery/battery_monitor.h"

#include "battery/battery_reader.h"
#include "battery/monitor_test_support.h"
#include "platform/linux/linux_backends.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "test_paths.h"

// A monitor on this machine's backends over a copy of a laptop's sysfs tree, edited between two
// refreshes: a battery that goes withdraws the reading at once, as on a machine that never had one;
// a single read that fails keeps it.
namespace {

bool copyTree(const QString& from, const QString& to) {
    const QDir source(from);
    if (!QDir().mkpath(to)) return false;
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = to + '/' + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

class SysfsMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the files count: no daemon is asked.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kestrin-monitor-sysfs-test");
        ASSERT_TRUE(copyTree(testpaths::fixtures() + "/sysfs/charge-laptop", tree.path()));
        registry = LinuxBackends::batteryRegistry(tree.path());
        powerSources = LinuxBackends::powerSources(tree.path());
        lowPowerMode = LinuxBackends::lowPowerMode();
        smc = LinuxBackends::smcClient(tree.path());
        h.reader = [this] {
            const BatteryReader::Backends backends{*registry, *powerSources, *lowPowerMode, *smc};
            return BatteryReader::read(backends, gate, h.clock.now());
        };
        h.isBatteryGone = [this] { return registry->isBatteryGone(); };
    }
    void TearDown() override { qunsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }

    QString battery() const { return tree.path() + "/class/power_supply/BAT0"; }
    void write(const QString& file, const QByteArray& value) {
        QFile out(battery() + '/' + file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(value + '\n');
    }

    // Takes the battery away with `takeAway`: the next refresh withdraws the reading, once; the
    // battery's return brings it back.
    template <typename TakeAway>
    void expectGoneAndBack(TakeAway takeAway) {
        BatteryMonitor& monitor = h.build();
        ASSERT_TRUE(monitor.snapshot());
        ASSERT_TRUE(monitor.hasBattery());
        int published = 0;
        QObject::connect(&monitor, &BatteryMonitor::snapshotChanged, [&] { ++published; });

        takeAway();
        h.scheduler.advance(BatteryMonitor::kIdleIntervalSeconds);
        EXPECT_FALSE(monitor.snapshot()) << "the last reading stays on screen";
        EXPECT_FALSE(monitor.hasBattery());
        EXPECT_EQ(monitor.liveMenu().reading(), std::nullopt);
        EXPECT_EQ(published, 1);
        h.scheduler.advance(BatteryMonitor::kIdleIntervalSeconds);
        EXPECT_EQ(published, 1) << "published again while still gone";

        ASSERT_TRUE(QDir(battery()).removeRecursively());
        ASSERT_TRUE(copyTree(testpaths::fixtures() + "/sysfs/charge-laptop/class/power_supply/BAT0", battery()));
        h.scheduler.advance(BatteryMonitor::kIdleIntervalSeconds);
        EXPECT_TRUE(monitor.snapshot()) << "not read again when it came back";
        EXPECT_TRUE(monitor.hasBattery());
        EXPECT_EQ(published, 2);
    }

    QTemporaryDir tree;
    std::unique_ptr<BatteryRegistry> registry;
    std::unique_ptr<PowerSources> powerSources;
    std::unique_ptr<LowPowerMode> lowPowerMode;
    std::unique_ptr<SmcClient> smc;
    BatteryReader::GateState gate;
    MonitorHarness h;
};

TEST_F(SysfsMonitorTest, ABatteryWhoseNodeGoesIsNoLongerShown) {
    expectGoneAndBack([this] { ASSERT_TRUE(QDir(battery()).removeRecursively()); });
}

TEST_F(SysfsMonitorTest, ABatteryMarkedNotPresentIsNoLongerShown) {
    expectGoneAndBack([this] { write("present", "0"); });
}

// The twin: the node stays, but one read fails (its kind cannot be read: a folder stands where
// the file belongs). The published reading stays through it and follows the next good read.
TEST_F(SysfsMonitorTest, OneFailedReadKeepsTheReading) {
    BatteryMonitor& monitor = h.build();
    const std::optional<BatterySnapshot> before = monitor.snapshot();
    ASSERT_TRUE(before);
    ASSERT_TRUE(QFile::remove(battery() + "/type"));
    ASSERT_TRUE(QDir().mkdir(battery() + "/type"));
    h.scheduler.advance(BatteryMonitor::kIdleIntervalSeconds);
    ASSERT_TRUE(monitor.snapshot()) << "one failed read withdrew the reading";
    EXPECT_EQ(monitor.snapshot()->percent, before->percent);
    EXPECT_TRUE(monitor.hasBattery());

    ASSERT_TRUE(QDir().rmdir(battery() + "/type"));
    write("type", "Battery");
    write("cycle_count", "999");
    h.scheduler.advance(BatteryMonitor::kIdleIntervalSeconds);
    ASSERT_TRUE(monitor.snapshot());
    EXPECT_EQ(monitor.snapshot()->cycleCount, 999);
}

}  // namespace
