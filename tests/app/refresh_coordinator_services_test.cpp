/*
 * Runs a RefreshCoordinator against real scanner, bridge and energy services to see which of them
 * each tab keeps running. The fixture feeds them fake sources and a manual scheduler, and then the
 * tests open the panel, switch tabs and close it. Results are read in two ways: a service's timer
 * is null when it is stopped, and captured EnergyLog lines show how often a stop really happened.
 * The last test checks the energy rule by itself, as a function of tab, devices and scan age.
 */
#include "app/app_services.h"
#include "battery/battery_monitor.h"
#include "battery/energy_log.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_scanner.h"
#include "devices/device_watch.h"
#include "devices/mobile_device_bridge.h"
#include "panel/refresh_coordinator.h"
#include "platform/manual_scheduler.h"
#include "power/significant_energy.h"
#include "fake_device_sources.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const Date kNow{780000000.0};

// A monitor reading one fixed battery on a manual clock and scheduler, its records in a scratch folder.
struct Monitor {
    // Declaration order matters: the scheduler is built from the clock and uptime, and the monitor
    // holds pointers to all three. Being last, the monitor is destroyed first, while they and the
    // records folder still exist.
    ManualClock clock{kNow};
    ManualUptime uptime{100};
    ManualScheduler scheduler{clock, uptime};
    QTemporaryDir folder;
    std::unique_ptr<BatteryMonitor> monitor;

    BatteryMonitor& build() {
        BatteryMonitor::Dependencies dependencies;
        dependencies.read = [] {
            BatterySnapshot reading;
            reading.percent = 62;
            return std::optional<BatterySnapshot>(reading);
        };
        dependencies.clock = &clock;
        dependencies.uptime = &uptime;
        dependencies.scheduler = &scheduler;
        const QDir records(folder.path());
        dependencies.store =
            std::make_unique<HistoryStore>(records.filePath("history.json"), QTimeZone::utc(), clock);
        dependencies.heatLog = std::make_unique<HeatEventLog>(
            records.filePath("heatlog.json"), [] { return std::optional<QString>(); }, clock);
        dependencies.timeline = std::make_unique<TimelineStore>(records.filePath("timeline.jsonl"));
        monitor = std::make_unique<BatteryMonitor>(std::move(dependencies));
        return *monitor;
    }
};

// The coordinator with every service it switches, on a manual clock and scheduler.
class SwitchedServices : public ::testing::Test {
protected:
    void SetUp() override {
        EnergyLog::overrideForTesting(true,
                                      [this](const QString& line) { energyLines.append(line.trimmed()); });
        // Configuring comes after the log is captured, so the list is cleared next to make the
        // counts cover only what a test does itself.
        coordinator.configure(&harness.build(), &energy, &bluetooth, &usb, &bridge);
        energyLines.clear();
    }
    void TearDown() override {
        // Closing comes first, while the services are alive. The log callback is then dropped
        // because it captures this fixture, and energyLines is destroyed before the services, so a
        // late line would reach a dead list.
        coordinator.markClosed();
        EnergyLog::overrideForTesting(false, {});
    }

    // Counts the captured lines that contain the text anywhere, not exact matches.
    int lines(const QString& text) const { return static_cast<int>(energyLines.filter(text).size()); }

    Monitor harness;
    // The sampler always returns an empty list, so these tests depend on the timer and not on any
    // measured energy. The harness is declared above because the services here take its scheduler.
    SignificantEnergy energy{[](qint64, double, qsizetype) { return QList<EnergyUser>{}; }, harness.scheduler};
    FakeBluetoothReport report;
    FakeHidBatteries hid;
    FakeBatteryPeripherals le;
    BluetoothScanner bluetooth{{report, hid, le}, harness.scheduler, harness.clock};
    DeviceScanner usb{harness.scheduler};
    MobileDeviceBridge bridge{harness.scheduler};
    RefreshCoordinator coordinator;
    QStringList energyLines;
};

}  // namespace

TEST_F(SwitchedServices, TheDevicesTabRunsTheThreeScannersAndLeavingItStopsEachOnce) {
    coordinator.markOpened(RefreshTab::Devices);
    EXPECT_NE(bluetooth.timer(), nullptr);
    EXPECT_NE(usb.timer(), nullptr);
    EXPECT_NE(bridge.refreshTimer(), nullptr);
    EXPECT_TRUE(DeviceWatch::shared().isDevicesTabVisible());
    EXPECT_EQ(energy.timer(), nullptr) << "no energy card on the Devices tab";

    // Leaving the tab must both clear the timers and log one stop for each service; the timers
    // alone would not reveal a repeated stop.
    coordinator.setTab(RefreshTab::Mac);
    EXPECT_EQ(bluetooth.timer(), nullptr);
    EXPECT_EQ(usb.timer(), nullptr);
    EXPECT_EQ(bridge.refreshTimer(), nullptr);
    EXPECT_FALSE(DeviceWatch::shared().isDevicesTabVisible());
    EXPECT_EQ(lines("BluetoothScanner.stop"), 1);
    EXPECT_EQ(lines("DeviceScanner.stop"), 1);
    EXPECT_EQ(lines("MobileDeviceBridge.stopPeriodic"), 1);

    coordinator.setTab(RefreshTab::History);
    coordinator.setTab(RefreshTab::Insights);
    EXPECT_EQ(lines("BluetoothScanner.stop"), 1) << "nothing more to stop between two quiet tabs";
}

TEST_F(SwitchedServices, TheMacTabRefreshesStaleAccessoriesAndClosingStopsEverything) {
    coordinator.markOpened(RefreshTab::Mac);
    EXPECT_NE(energy.timer(), nullptr) << "the default rule: the energy card on the Mac tab";
    EXPECT_TRUE(bluetooth.isScanning()) << "never scanned: older than 120 s";
    coordinator.markClosed();
    EXPECT_EQ(energy.timer(), nullptr);
    EXPECT_EQ(lines("SignificantEnergy.stop"), 1);
    EXPECT_TRUE(harness.scheduler.repeatingIntervals().size() == 1) << "only the battery's own timer is left";
}

TEST_F(SwitchedServices, TheApplicationsEnergyRuleDecidesTheSampler) {
    // Replaces the coordinator's default rule, and is set before opening because opening already
    // decides whether the sampler runs. With no devices and no scan time, the rule depends on the
    // tab alone: Apps runs it, History does not.
    coordinator.energyVisible = [](RefreshTab tab) {
        return AppServices::energyVisible(tab, {}, {}, std::nullopt, kNow);
    };
    coordinator.markOpened(RefreshTab::Apps);
    EXPECT_NE(energy.timer(), nullptr);
    coordinator.setTab(RefreshTab::History);
    EXPECT_EQ(energy.timer(), nullptr);
}

TEST(AppServices, EnergyRunsOnAppsAndOnAMacTabWithoutDevices) {
    const QList<BTDevice> mouse = {BTDevice{"m", "Mouse", BTDevice::Kind::mouse, 40, {}, {}, {}}};
    const QList<DeviceLevel> phone = {
        DeviceLevel{"p", "Phone", DeviceLevel::Kind::iPhone, "iphone", 50, false, kNow}};
    struct Case {
        const char* name;
        RefreshTab tab;
        QList<DeviceLevel> levels;
        QList<BTDevice> accessories;
        std::optional<Date> lastScan;
        bool runs;
    };
    // The Apps row has both a phone and a mouse, yet still runs. On the Mac tab a device level
    // blocks the sampler, but an accessory does so only while its scan is fresh: 60 s old blocks,
    // 1800 s old does not. These rows leave the exact limit between the two ages open.
    const QList<Case> cases = {
        {"Apps always", RefreshTab::Apps, phone, mouse, kNow, true},
        {"Mac without devices", RefreshTab::Mac, {}, {}, std::nullopt, true},
        {"Mac with a device level", RefreshTab::Mac, phone, {}, std::nullopt, false},
        {"Mac with a fresh accessory", RefreshTab::Mac, {}, mouse, kNow.addingSeconds(-60), false},
        {"Mac with a stale accessory only", RefreshTab::Mac, {}, mouse, kNow.addingSeconds(-1800), true},
        {"History never", RefreshTab::History, {}, {}, std::nullopt, false},
        {"closed never", RefreshTab::Other, {}, {}, std::nullopt, false},
    };
    // Passing kNow as the current time keeps the scan ages fixed, whenever the test runs.
    for (const Case& c : cases)
        EXPECT_EQ(AppServices::energyVisible(c.tab, c.levels, c.accessories, c.lastScan, kNow), c.runs)
            << c.name;
}
