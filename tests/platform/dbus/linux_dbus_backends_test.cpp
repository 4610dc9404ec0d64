/*
 * Compares what the Linux power source, battery registry and low power backends report with
 * expected values, while FakeDaemons plays the daemons or no bus can be reached. A
 * PrivateSystemBus test starts with a connected fake that has published nothing; it sets fields,
 * publishes, queries a backend, and often changes fields and queries the same backend again to
 * show that answers are not remembered. Where the daemon has nothing to say, the expected value is
 * read from the same sysfs tree through sysfsSources. Each group of tests skips itself unless the
 * environment fits its kind of run.
 */
#include "platform/dbus/fake_daemons.h"
#include "platform/linux/linux_battery_registry.h"
#include "platform/linux/linux_low_power_mode.h"
#include "platform/linux/linux_power_sources.h"
#include "platform/linux/system_bus.h"
#include "platform/linux_test_support.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

// The backends that ask daemons on the system bus. These tests run only through CTest: once on a
// private bus that stands in for the system bus (run_on_private_bus.sh), and once with the system
// bus pointed at a socket that does not exist. They never reach this machine's own buses.
namespace {

// With the maximum fixed at 100, the current capacity is the percentage itself. The tests compare
// whole dictionaries, so a key that the backend adds or leaves out fails them as much as a wrong
// value.
PropertyDictionary internalBattery(qint64 percent, const char* state, bool isCharging, bool isCharged) {
    return {
        {"Type", PropertyValue::text("InternalBattery")},
        {"Current Capacity", PropertyValue::signedInteger(percent)},
        {"Max Capacity", PropertyValue::signedInteger(100)},
        {"Power Source State", PropertyValue::text(state)},
        {"Is Charging", PropertyValue::boolean(isCharging)},
        {"Is Charged", PropertyValue::boolean(isCharged)},
    };
}

// Works on its own copy of the description and adds one time key, in minutes, whereas the fake
// devices hold seconds.
PropertyDictionary with(PropertyDictionary description, const QString& key, qint64 minutes) {
    description[key] = PropertyValue::signedInteger(minutes);
    return description;
}

// What the sysfs fallback gives for a tree.
std::vector<PropertyDictionary> sysfsSources(const char* tree) {
    // Goes straight to the sysfs code without touching the bus. A tree that yields no description
    // becomes an empty list, the same shape the backend gives when it has no battery to report.
    const auto description = LinuxPowerSources::describeSysfs(SysfsPowerSupplies::read(sysfsTree(tree)));
    if (!description) return {};
    return {*description};
}

// Gives each test a FakeDaemons of its own. Its destructor releases the service names, so no test
// finds daemons left by the one before.
class PrivateSystemBus : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip comes before any connection is made, so a run outside CTest leaves the buses
        // alone.
        if (qgetenv("KESTRIN_PRIVATE_SYSTEM_BUS") != "1")
            GTEST_SKIP() << "runs only on the private bus CTest starts";
        const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        ASSERT_FALSE(address.isEmpty());
        // One private bus plays both the system and the session bus, so two different addresses
        // mean that the setup is not the expected one, and the test stops before it claims any
        // names.
        ASSERT_EQ(address, qgetenv("DBUS_SESSION_BUS_ADDRESS"));
        daemons_ = std::make_unique<FakeDaemons>(QString::fromLocal8Bit(address));
        ASSERT_TRUE(daemons_->isConnected());
    }

    // Valid only once SetUp has passed; a skipped or failed SetUp keeps the test body from
    // running.
    FakeDaemons& daemons() { return *daemons_; }

private:
    std::unique_ptr<FakeDaemons> daemons_;
};

TEST_F(PrivateSystemBus, WithoutTheDaemonsSysfsAnswersAtOnce) {
    LinuxPowerSources sources(sysfsTree("charge-laptop"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(sources.sources(), sysfsSources("charge-laptop"));
    EXPECT_FALSE(LinuxLowPowerMode().isEnabled());
    // An absent daemon is an error reply straight away, never a wait for the call's timeout.
    EXPECT_LT(timer.elapsed(), SystemBus::kCallTimeoutMilliseconds);
}

TEST_F(PrivateSystemBus, UPowerTellsItsCriticalAction) {
    using Action = PowerSources::CriticalAction;
    // The same object is asked before and after the daemon appears, so a failed first call must
    // not be remembered.
    LinuxPowerSources sources(sysfsTree("charge-laptop"));
    EXPECT_EQ(sources.criticalAction(), std::nullopt) << "no daemon: the system does not say";
    FakeDaemons& fake = daemons();
    ASSERT_TRUE(fake.publishUPower());
    // "Ignore" is a known answer that means no action, while an unknown word such as "Explode"
    // gives no answer at all, just as an absent daemon does.
    const struct {
        const char* name;
        std::optional<Action> action;
    } cases[] = {
        {"HybridSleep", Action::hybridSleep}, {"Hibernate", Action::hibernate},
        {"PowerOff", Action::powerOff},       {"Suspend", Action::sleep},
        {"Ignore", Action::nothing},          {"Explode", std::nullopt},
    };
    for (const auto& c : cases) {
        fake.upower.criticalAction = c.name;
        EXPECT_EQ(sources.criticalAction(), c.action) << c.name;
    }
}

TEST_F(PrivateSystemBus, UPowerDisplayDeviceComesBeforeSysfs) {
    FakeDaemons& fake = daemons();
    fake.upower.isOnBattery = true;
    fake.display.percentage = 42.5;
    fake.display.state = FakeUPowerDevice::kStateDischarging;
    fake.display.secondsToEmpty = 5430;
    ASSERT_TRUE(fake.publishUPower());

    // The tree says 67 %; the daemon's view wins.
    LinuxPowerSources sources(sysfsTree("charge-laptop"));
    // Both values sit on a half and round up: 42.5 % becomes 43, and 5430 s / 60 = 90.5 becomes 91
    // minutes.
    const auto discharging = with(internalBattery(43, "Battery Power", false, false), "Time to Empty", 91);
    EXPECT_EQ(sources.sources(), std::vector{discharging});

    // Each call asks afresh.
    fake.upower.isOnBattery = false;
    fake.display.state = FakeUPowerDevice::kStateCharging;
    // The old time is cleared along with the state, as UPower would do. 1800 s / 60 gives the 30
    // minutes expected until full.
    fake.display.secondsToEmpty = 0;
    fake.display.secondsToFull = 1800;
    const auto charging = with(internalBattery(43, "AC Power", true, false), "Time to Full Charge", 30);
    EXPECT_EQ(sources.sources(), std::vector{charging});
}

TEST_F(PrivateSystemBus, EnumeratedBatteryWhenTheDisplayDeviceShowsNone) {
    FakeDaemons& fake = daemons();
    // The display device is still exported but describes no battery, which sends the backend on to
    // the enumerated devices.
    fake.display.type = 0;
    fake.display.isPresent = false;
    fake.mouse.type = FakeUPowerDevice::kTypeMouse;
    fake.mouse.isPowerSupply = false;
    fake.mouse.percentage = 70;
    fake.battery.percentage = 100;
    fake.battery.state = FakeUPowerDevice::kStateFullyCharged;
    // The mouse is listed first and has a charge of 70, so a backend that took the first device
    // with a percentage would fail here.
    fake.upower.devices = {QDBusObjectPath(FakeDaemons::kMousePath),
                           QDBusObjectPath(FakeDaemons::kBatteryPath)};
    ASSERT_TRUE(fake.publishUPower());

    LinuxPowerSources sources(sysfsTree("charge-laptop"));
    // Full on mains is charged but not charging, and there is no time key because both times are
    // still 0.
    EXPECT_EQ(sources.sources(), std::vector{internalBattery(100, "AC Power", false, true)});

    // A daemon that knows no laptop battery leaves the answer to sysfs.
    fake.upower.devices = {QDBusObjectPath(FakeDaemons::kMousePath)};
    EXPECT_EQ(sources.sources(), sysfsSources("charge-laptop"));
    // With no battery from the daemon or from sysfs, the answer is an empty list.
    EXPECT_EQ(LinuxPowerSources(sysfsTree("no-battery")).sources(), std::vector<PropertyDictionary>{});
}

TEST_F(PrivateSystemBus, UPowerLinePowerTellsOfTheAdapterWhereSysfsListsNoSupply) {
    FakeDaemons& fake = daemons();
    fake.linePower.type = FakeUPowerDevice::kTypeLinePower;
    fake.linePower.isOnline = true;
    // The native path is the text expected back as the adapter's description.
    fake.linePower.nativePath = "AC";
    fake.upower.devices = {QDBusObjectPath(FakeDaemons::kBatteryPath), QDBusObjectPath(FakeDaemons::kLinePowerPath)};
    ASSERT_TRUE(fake.publishUPower());

    // The garbage tree lists no mains or USB supply at all.
    LinuxBatteryRegistry registry(std::make_shared<PowerSupplyReader>(sysfsTree("garbage"), true));
    auto properties = registry.batteryProperties();
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->at("ExternalConnected"), PropertyValue::boolean(true));
    EXPECT_EQ(properties->at("AdapterDetails"),
              PropertyValue::dictionary({{"Description", PropertyValue::text("AC")}}));

    fake.linePower.isOnline = false;
    properties = registry.batteryProperties();
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->at("ExternalConnected"), PropertyValue::boolean(false));
    // Offline, the adapter's details are missing altogether instead of being present and empty.
    EXPECT_FALSE(properties->contains("AdapterDetails"));

    // A tree that lists its supplies is not asked about.
    fake.linePower.isOnline = true;
    LinuxBatteryRegistry listed(std::make_shared<PowerSupplyReader>(sysfsTree("charge-laptop"), true));
    // The daemon says online at this point, so false can only come from the tree's own supplies.
    EXPECT_EQ(listed.batteryProperties()->at("ExternalConnected"), PropertyValue::boolean(false));
}

TEST_F(PrivateSystemBus, PowerSaverProfileIsLowPowerMode) {
    FakeDaemons& fake = daemons();
    ASSERT_TRUE(fake.publishPowerProfiles());
    LinuxLowPowerMode lowPowerMode;
    const struct {
        const char* profile;
        bool isLowPower;
    } cases[] = {{"power-saver", true}, {"balanced", false}, {"performance", false}};
    for (const auto& c : cases) {
        fake.powerProfiles.activeProfile = c.profile;
        EXPECT_EQ(lowPowerMode.isEnabled(), c.isLowPower) << c.profile;
    }
    // The loop ended on "performance", which is not low power anyway. Going back to "power-saver"
    // makes the last check tell: false then shows that the answer was asked for anew and not kept
    // from before.
    fake.powerProfiles.activeProfile = "power-saver";
    fake.unpublish();
    EXPECT_FALSE(lowPowerMode.isEnabled()) << "daemon gone";
}

// The system bus points at a socket that does not exist.
TEST(NoSystemBus, SysfsAnswersAtOnce) {
    if (!systemBusPointsNowhere()) GTEST_SKIP() << "runs only with the system bus pointed nowhere";

    // The timer spans all three queries, so even one of them waiting out a call's timeout would
    // break the limit below.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(LinuxPowerSources(sysfsTree("energy-laptop")).sources(), sysfsSources("energy-laptop"));
    EXPECT_EQ(LinuxPowerSources(sysfsTree("no-battery")).sources(), std::vector<PropertyDictionary>{});
    EXPECT_FALSE(LinuxLowPowerMode().isEnabled());
    // No bus means no call is made, let alone waited for.
    EXPECT_LT(timer.elapsed(), SystemBus::kCallTimeoutMilliseconds);
}

}  // namespace
