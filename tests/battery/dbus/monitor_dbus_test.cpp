#include "battery/battery_monitor.h"
#include "battery/clamshell_monitor.h"
#include "battery/monitor_test_support.h"
#include "event_wait.h"
#include "platform/dbus/fake_daemons.h"
#include "platform/linux/linux_lid.h"
#include "platform/linux/linux_power_events.h"
#include "platform/linux/system_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

// The monitor's event sources and the lid against fake daemons. These tests run only through CTest:
// once on a private bus that stands in for both the system and the session bus
// (run_on_private_bus.sh), and once with both buses pointed at a socket that does not exist.
namespace {

using Wake = PowerEvents::Wake;

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QVariantList propertiesChanged(const QString& interface, const QVariantMap& changed) {
    return {interface, changed, QStringList{}};
}

class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("KESTRIN_PRIVATE_SYSTEM_BUS") != "1")
            GTEST_SKIP() << "runs only on the private bus CTest starts";
        const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        ASSERT_FALSE(address.isEmpty());
        daemons_ = std::make_unique<FakeDaemons>(QString::fromLocal8Bit(address));
        ASSERT_TRUE(daemons_->isConnected());
    }
    void TearDown() override { daemons_.reset(); }

    // A monitor on the Linux event sources, with a manual clock so that only the bus moves it.
    BatteryMonitor& buildMonitor() {
        auto events = std::make_unique<LinuxPowerEvents>();
        BatteryMonitor::Dependencies dependencies;
        dependencies.read = [this]() -> std::optional<BatterySnapshot> {
            ++harness.reads;
            return harness.next;
        };
        dependencies.clock = &harness.clock;
        dependencies.uptime = &harness.uptime;
        dependencies.scheduler = &harness.scheduler;
        dependencies.events = std::move(events);
        dependencies.hasBattery = true;
        harness.monitor = std::make_unique<BatteryMonitor>(std::move(dependencies));
        return *harness.monitor;
    }

    FakeDaemons& daemons() { return *daemons_; }

    MonitorHarness harness;

private:
    std::unique_ptr<FakeDaemons> daemons_;
};

TEST_F(PrivateBus, AUPowerPropertyChangeBecomesARefresh) {
    ASSERT_TRUE(daemons().publishUPower());
    BatteryMonitor& monitor = buildMonitor();
    EXPECT_TRUE(monitor.hasPowerSourceSignal());
    ASSERT_EQ(harness.reads, 1);

    // The same signal from a process that does not own UPower's name is not listened to. The
    // round trip after it makes sure the bus has handled it before the real one is sent.
    QDBusConnection stranger =
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), "kestrin-stranger");
    QDBusMessage spoofed =
        QDBusMessage::createSignal(FakeDaemons::kBatteryPath, kProperties, "PropertiesChanged");
    spoofed.setArguments(propertiesChanged("org.freedesktop.UPower.Device", {{"Percentage", 12.0}}));
    ASSERT_TRUE(stranger.send(spoofed));
    ASSERT_TRUE(stranger.interface()->isServiceRegistered("org.freedesktop.UPower").value());

    // A change of the time estimate alone is left to the timer.
    ASSERT_TRUE(daemons().emitSignal(
        FakeDaemons::kBatteryPath, kProperties, "PropertiesChanged",
        propertiesChanged("org.freedesktop.UPower.Device", {{"TimeToEmpty", qlonglong(5400)}})));
    ASSERT_TRUE(daemons().emitSignal(
        FakeDaemons::kBatteryPath, kProperties, "PropertiesChanged",
        propertiesChanged("org.freedesktop.UPower.Device", {{"Percentage", 41.0}, {"State", 2u}})));
    ASSERT_TRUE(waitFor([&] { return harness.reads >= 2; }));
    processQueuedEvents();
    EXPECT_EQ(harness.reads, 2) << "the stranger's signal and the estimate read nothing";

    // The plug: the daemon's flag and the display device change together.
    ASSERT_TRUE(daemons().emitSignal("/org/freedesktop/UPower", kProperties, "PropertiesChanged",
                                     propertiesChanged("org.freedesktop.UPower", {{"OnBattery", false}})));
    ASSERT_TRUE(daemons().emitSignal("/org/freedesktop/UPower/devices/DisplayDevice", kProperties,
                                     "PropertiesChanged",
                                     propertiesChanged("org.freedesktop.UPower.Device", {{"State", 1u}})));
    ASSERT_TRUE(waitFor([&] { return harness.reads >= 3; }));
    EXPECT_TRUE(harness.scheduler.pendingDelays().empty()) << "no wake follow-ups";
    QDBusConnection::disconnectFromBus("kestrin-stranger");
}

TEST_F(PrivateBus, KernelUeventsArePassedOnOnlyWhileNoUPowerRuns) {
    LinuxPowerEvents events;
    if (events.startNotifications().isEmpty()) GTEST_SKIP() << "no netlink uevent socket here";
    EXPECT_TRUE(events.passesUevents());
    ASSERT_TRUE(daemons().publishUPower());
    EXPECT_TRUE(waitFor([&] { return !events.passesUevents(); }));
    daemons().unpublish();
    EXPECT_TRUE(waitFor([&] { return events.passesUevents(); }));
}

TEST_F(PrivateBus, ALidCloseReachesTheClamshellMonitor) {
    FakeDaemons& fake = daemons();
    fake.upower.lidIsPresent = true;
    ASSERT_TRUE(fake.publishUPower());
    ClamshellMonitor monitor(std::make_unique<LinuxLid>());
    EXPECT_FALSE(monitor.lidClosed());
    EXPECT_TRUE(monitor.isWatching());
    QList<bool> changes;
    monitor.onLidChange = [&](bool closed) { changes << closed; };

    fake.upower.lidIsClosed = true;
    ASSERT_TRUE(fake.emitSignal("/org/freedesktop/UPower", kProperties, "PropertiesChanged",
                                propertiesChanged("org.freedesktop.UPower", {{"LidIsClosed", true}})));
    ASSERT_TRUE(waitFor([&] { return !changes.isEmpty(); }));
    EXPECT_TRUE(monitor.lidClosed());
    EXPECT_EQ(changes, QList<bool>{true});

    // Without UPower, logind answers.
    fake.unpublish();
    fake.logind.lidClosed = false;
    ASSERT_TRUE(fake.publishLogind());
    ASSERT_TRUE(fake.emitSignal("/org/freedesktop/login1", kProperties, "PropertiesChanged",
                                propertiesChanged("org.freedesktop.login1.Manager", {{"LidClosed", false}})));
    ASSERT_TRUE(waitFor([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes, (QList<bool>{true, false}));
    EXPECT_EQ(LinuxLid().clamshellState(), PropertyValue::boolean(false));
    fake.logind.lidClosed = true;
    EXPECT_EQ(LinuxLid().clamshellState(), PropertyValue::boolean(true));
}

TEST_F(PrivateBus, EachWakeSchedulesItsFollowUps) {
    FakeDaemons& fake = daemons();
    ASSERT_TRUE(fake.publishLogind());
    ASSERT_TRUE(fake.ownName("org.freedesktop.ScreenSaver"));
    BatteryMonitor& monitor = buildMonitor();
    EXPECT_EQ(monitor.wakeSignals(),
              (QList<Wake>{Wake::systemResumed, Wake::screenWoke, Wake::sessionActivated}));

    // Going to sleep is no wake.
    ASSERT_TRUE(fake.emitSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                "PrepareForSleep", {true}));
    ASSERT_TRUE(fake.emitSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                "PrepareForSleep", {false}));
    ASSERT_TRUE(waitFor([&] { return harness.reads == 2; }));
    EXPECT_EQ(harness.scheduler.pendingDelays(), (std::vector<double>{10, 45}));

    ASSERT_TRUE(fake.emitSignal("/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {false}));
    ASSERT_TRUE(waitFor([&] { return harness.reads == 3; }));
    ASSERT_TRUE(fake.emitSignal(FakeLogind::kSessionPath, kProperties, "PropertiesChanged",
                                propertiesChanged("org.freedesktop.login1.Session", {{"Active", true}})));
    ASSERT_TRUE(waitFor([&] { return harness.reads == 4; }));
    EXPECT_EQ(harness.scheduler.pendingDelays(), (std::vector<double>{10, 10, 10, 45, 45, 45}));
    // Six follow-ups, and the timer once, 30 s after the last resync.
    EXPECT_EQ(harness.readsDuring(45), 7);
}

// The buses point at a socket that does not exist.
TEST(NoBus, EventSourcesAndTheLidGiveUpAtOnce) {
    if (!systemBusPointsNowhere()) GTEST_SKIP() << "runs only with the system bus pointed nowhere";

    QElapsedTimer timer;
    timer.start();
    LinuxPowerEvents events;
    EXPECT_FALSE(events.startPowerSource());
    EXPECT_TRUE(events.startWakeSignals().isEmpty());
    ClamshellMonitor lid(std::make_unique<LinuxLid>());
    EXPECT_FALSE(lid.lidClosed());
    EXPECT_FALSE(lid.isWatching());
    EXPECT_LT(timer.elapsed(), SystemBus::kCallTimeoutMilliseconds);
}

}  // namespace
