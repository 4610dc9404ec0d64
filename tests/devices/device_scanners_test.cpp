/*
 * Runs the Bluetooth, USB and iOS scanners against fake sources and a manual scheduler, and checks
 * the list the overview card builds from levels and accessories. A Bluetooth scan collects the
 * system report and the input devices, an LE client adds its own readings, and the scanner merges
 * the three into one list. Scans end some time after the call that began them, so the tests wait
 * on lastScan or isScanning before they read a result. The fixture also gathers the energy log's
 * lines, which show how often a timer really started or stopped.
 */
#include "battery/energy_log.h"
#include "device_printers.h"
#include "devices/bluetooth_hid_battery.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_scanner.h"
#include "devices/devices_overview_card.h"
#include "devices/devices_test_support.h"
#include "devices/mobile_device_bridge.h"
#include "event_wait.h"
#include "fake_device_sources.h"
#include "platform/clock.h"
#include "platform/linux/sysfs_usb_devices.h"
#include "platform/manual_scheduler.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>
#include "test_paths.h"

namespace {

// The main battery and the two sides are separate: headphones may give only left and right, and an
// accessory with none of the three has no level to show.
BTDevice accessory(const QString& id, const QString& name, BTDevice::Kind kind, std::optional<qint64> battery,
                   std::optional<qint64> left = {}, std::optional<qint64> right = {}) {
    return BTDevice{id, name, kind, battery, left, right, std::nullopt};
}

// The reading is a minute old and not charging, so tests of the card need to vary only identity,
// kind and percent.
DeviceLevel level(const QString& id, const QString& name, DeviceLevel::Kind kind, qint64 percent) {
    return DeviceLevel{id, name, kind, "sym", percent, false, kNow.addingSeconds(-60)};
}

// The scheduler refers to the clock and uptime, and the sources to the three fakes, so those
// members must stay declared before them.
class EnergyLines : public ::testing::Test {
protected:
    void SetUp() override {
        EnergyLog::overrideForTesting(true, [this](const QString& line) { lines.append(line); });
    }
    // The override set in SetUp captures this fixture, so it has to be replaced before the fixture
    // is destroyed.
    void TearDown() override { EnergyLog::overrideForTesting(false, {}); }

    QStringList lines;
    ManualClock clock{kNow};
    ManualUptime uptime{100};
    ManualScheduler scheduler{clock, uptime};
    FakeBluetoothReport report;
    FakeHidBatteries hid;
    FakeBatteryPeripherals le;
    BluetoothScanner::Sources sources{report, hid, le};
};

}  // namespace

// Levels come first in their given order, then the accessories. "airpods:Pods" gives way to the
// accessory named "Pods", while "airpods:Other" stays because no accessory shares its name.
TEST(DevicesOverviewCard, ItemsFromLevelsAndAFreshScan) {
    const QList<DeviceLevel> levels = {level("phone-1", "Ana's iPhone", DeviceLevel::Kind::iPhone, 40),
                                       level("airpods:Pods", "Pods", DeviceLevel::Kind::airPods, 70),
                                       level("airpods:Other", "Other", DeviceLevel::Kind::airPods, 55)};
    const QList<BTDevice> accessories = {
        accessory("Pods-AA", "Pods", BTDevice::Kind::headphones, std::nullopt, 80, 75),
        accessory("mouse", "Desk Mouse", BTDevice::Kind::mouse, 64),
        accessory("speaker", "Speaker", BTDevice::Kind::other, std::nullopt)};
    // One second short of the 1800 s at which a scan counts as stale.
    const Date scan = kNow.addingSeconds(-1799);

    const auto items = DevicesOverviewCard::items(levels, accessories, scan, kNow);
    QStringList ids;
    for (const auto& item : items) ids << item.id;
    EXPECT_EQ(ids, (QStringList{"phone-1", "airpods:Other", "bt:Pods-AA", "bt:mouse"}))
        << "AirPods of the same name are listed once, as the accessory; an accessory without a level is left "
           "out";
    // With no main battery the card takes the smaller side: of 80 and 75 it shows 75.
    EXPECT_EQ(items[2].percent, 75) << "the lower bud";
    EXPECT_EQ(items[2].symbol, "headphones");
    EXPECT_EQ(items[3].symbol, "magicmouse");
    // An accessory's row is dated by the scan that found it, not by the current time.
    EXPECT_EQ(items[3].seen, scan);
    EXPECT_FALSE(items[3].charging);
}

// The age limit is exclusive: a scan exactly 1800 s old hides its accessories, and so does having
// no scan time.
TEST(DevicesOverviewCard, AStaleOrMissingScanListsNoAccessory) {
    const QList<BTDevice> accessories = {accessory("mouse", "Desk Mouse", BTDevice::Kind::mouse, 64)};
    EXPECT_TRUE(DevicesOverviewCard::items({}, accessories, kNow.addingSeconds(-1800), kNow).isEmpty());
    EXPECT_TRUE(DevicesOverviewCard::items({}, accessories, std::nullopt, kNow).isEmpty());
    EXPECT_TRUE(DevicesOverviewCard::items({}, {}, kNow, kNow).isEmpty())
        << "nothing to show: the card hides";
}

TEST_F(EnergyLines, BluetoothScannerStartsOnceAndStopsWithOneLine) {
    report.answer = R"({"SPBluetoothDataType":[{"device_connected":[{"Mouse":{"device_batteryLevelMain":30}}]}]})";
    BluetoothScanner scanner(sources, scheduler, clock);
    scanner.start();
    scanner.start();
    // The scan's result arrives later, so the counts below mean something only once lastScan is
    // set.
    ASSERT_TRUE(waitFor([&] { return scanner.lastScan().has_value(); }));
    EXPECT_EQ(report.calls, 1) << "a second start only re-reads the LE peripherals";
    EXPECT_EQ(scheduler.repeatingIntervals(), std::vector<double>{30});
    EXPECT_EQ(scanner.devices().size(), 1);
    // The manual clock has not been advanced, so the scan is stamped with exactly kNow.
    EXPECT_EQ(scanner.lastScan(), kNow);

    scanner.stop();
    scanner.stop();
    EXPECT_EQ(scanner.timer(), nullptr);
    // The second stop finds no timer and logs nothing; the filter would otherwise find two lines.
    EXPECT_EQ(lines.filter("BluetoothScanner.stop").size(), 1) << lines.join("").toStdString();
}

TEST_F(EnergyLines, BluetoothRefreshIfStaleScansAtTheMaximumAge) {
    BluetoothScanner scanner(sources, scheduler, clock);
    // A reference, so each check reads the live count and not a copy taken here.
    const std::atomic<int>& scans = report.calls;
    scanner.refreshIfStale(kNow, 120);
    ASSERT_TRUE(waitFor([&] { return !scanner.isScanning(); }));
    EXPECT_EQ(scans, 1) << "never scanned: the last scan is the distant past";
    // The time passed in is compared with the last scan, which the unmoved clock stamped kNow: 119
    // s is still fresh, 120 s is stale.
    scanner.refreshIfStale(kNow.addingSeconds(119), 120);
    EXPECT_FALSE(scanner.isScanning());
    scanner.refreshIfStale(kNow.addingSeconds(120), 120);
    // The scanning flag is already up when the call returns, before the result is in.
    EXPECT_TRUE(scanner.isScanning());
    ASSERT_TRUE(waitFor([&] { return !scanner.isScanning(); }));
    scanner.start();
    ASSERT_TRUE(waitFor([&] { return !scanner.isScanning(); }));
    // Taken once the scanner is idle again after start, so the final comparison sees only what
    // refreshIfStale would add.
    const int started = scans;
    scanner.refreshIfStale(kNow.addingSeconds(10000), 120);
    EXPECT_FALSE(scanner.isScanning()) << "never while the timer runs";
    EXPECT_EQ(scans, started);
    scanner.stop();
}

TEST_F(EnergyLines, UsbAndIOSTimersRunOnceAndStopWithTheirLines) {
    DeviceScanner usb(scheduler);
    EXPECT_EQ(usb.appleVendorID(), 1452);
    usb.start();
    usb.start();
    MobileDeviceBridge bridge(scheduler);
    EXPECT_FALSE(bridge.available()) << "no link to iOS devices on this platform yet";
    bridge.startPeriodic();
    bridge.startPeriodic();
    // Four start calls leave two repeating timers, one for each object.
    EXPECT_EQ(scheduler.repeatingIntervals(), (std::vector<double>{6, 12}));
    usb.stop();
    bridge.stopPeriodic();
    usb.stop();
    bridge.stopPeriodic();
    EXPECT_TRUE(scheduler.repeatingIntervals().empty());
    // Four lines are one start and one stop for each of the two classes; the repeated calls log
    // none.
    EXPECT_EQ(
        lines.filter(QRegularExpression("^\\[energy\\] (DeviceScanner|MobileDeviceBridge)\\.(start|stop)"))
            .size(),
        4)
        << lines.join("").toStdString();
}

// Each source has a device that tests its rank. The keyboard is in the report at 64 and among the
// input devices at 60 in lower case, so names must match without regard to case. "Travel Keys" is
// 50 as an input device and 77 over LE, and "MX Master 3S" is an input device only.
TEST_F(EnergyLines, BluetoothScannerMergesTheReportTheLEAndTheInputDevices) {
    report.answer = R"({"SPBluetoothDataType":[{"device_connected":[
        {"Magic Keyboard":{"device_address":"F0","device_minorType":"Keyboard","device_batteryLevelMain":"64%"}}]}]})";
    hid.byClass[BluetoothHIDBattery::registryClasses.first()] = {
        {{"Product", PropertyValue::text("magic keyboard")}, {"BatteryPercent", PropertyValue::signedInteger(60)}},
        {{"Product", PropertyValue::text("MX Master 3S")}, {"BatteryPercent", PropertyValue::signedInteger(70)}},
        {{"Product", PropertyValue::text("Travel Keys")}, {"BatteryPercent", PropertyValue::signedInteger(50)}}};
    // The LE level is one byte holding the percentage, here 77.
    le.connected = {BatteryPeripheral{"AA", "Travel Keys", QByteArray(1, 77)}};
    BluetoothScanner scanner(sources, scheduler, clock);
    int published = 0;
    QObject::connect(&scanner, &BluetoothScanner::devicesChanged, [&published] { ++published; });

    scanner.start();
    ASSERT_TRUE(waitFor([&] { return scanner.lastScan().has_value(); }));
    EXPECT_EQ(scanner.lastProfiler().size(), 1);
    EXPECT_EQ(scanner.lastHID().size(), 3);
    le.setState(BluetoothRadioState::poweredOn);
    // The device count alone would not do: the report and the input devices already give three
    // before the LE reading arrives, with "Travel Keys" at 50.
    ASSERT_TRUE(waitFor([&] { return !scanner.le().devices().isEmpty() && scanner.devices().size() == 3; }));
    QCoreApplication::processEvents();
    QStringList rows;
    for (const BTDevice& device : scanner.devices()) rows << device.id + ' ' + QString::number(*device.battery);
    // The id shows which source won: "hid-" with the lower-case name, the report's name followed
    // by its address, or "ble-" with the peripheral's id. The rows follow the names by character
    // code, so "MX" comes before "Magic".
    EXPECT_EQ(rows, (QStringList{"hid-mx master 3s 70", "Magic KeyboardF0 64", "ble-AA 77"}))
        << "the report wins over the input devices, the LE client over them too";

    // A scan that finds the same publishes nothing; the LE subscription was made once.
    const int before = published;
    scanner.start();
    scanner.scan();
    ASSERT_TRUE(waitFor([&] { return !scanner.isScanning(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(published, before);
    EXPECT_GE(le.retrieved, 3) << "each start and each scan re-read the LE peripherals";
    EXPECT_EQ(le.opened, 1);
    scanner.stop();
    EXPECT_TRUE(scanner.le().tracked().isEmpty());

    // Injected devices stand until the next merge.
    scanner.injectDevices({accessory("x", "Demo", BTDevice::Kind::other, 5)});
    EXPECT_EQ(scanner.devices().size(), 1);
    // The scanner keeps the last report and input-device results after stop, so merging again
    // brings back three devices in place of the injected one.
    scanner.mergeSources();
    EXPECT_EQ(scanner.devices().size(), 3);
}

// The first half reads a directory tree laid out like sysfs, the second uses an in-memory fake to
// control duplicates.
TEST(DeviceScanner, ListsAppleMobileDevicesOfAFakeUsbTree) {
    ManualClock clock{kNow};
    ManualUptime uptime{100};
    ManualScheduler scheduler{clock, uptime};
    SysfsUsbDevices tree(testpaths::fixtures() + "/sysfs/usb-devices");
    DeviceScanner scanner(tree, scheduler);
    scanner.scan();
    // The iPad has no serial number, so its name serves as its id.
    const QList<USBDevice> expected = {{"iPad", "iPad", std::nullopt, 0x12ab},
                                       {"00008110001A2B3C4D5E801E", "iPhone", "00008110001A2B3C4D5E801E", 0x12a8}};
    EXPECT_EQ(scanner.devices(), expected)
        << "not the keyboard, the foreign or garbage-vendor iPhone, the hub or the interface";

    // Both classes listing one device count it once; an unchanged scan publishes nothing.
    FakeUsbDevices both;
    const UsbDeviceEntry phone{1452, "iPhone", "S1", 4776};
    // The same phone stands under both classes, and the second class adds an entry with Apple's
    // vendor number but neither name nor serial.
    both.byClass = {{"IOUSBHostDevice", {phone}}, {"IOUSBDevice", {phone, {1452, std::nullopt, std::nullopt, 1}}}};
    DeviceScanner twice(both, scheduler);
    int published = 0;
    QObject::connect(&twice, &DeviceScanner::devicesChanged, [&published] { ++published; });
    twice.scan();
    twice.scan();
    EXPECT_EQ(twice.devices(), (QList<USBDevice>{{"S1", "iPhone", "S1", 4776}})) << "an unnamed Apple device is skipped";
    // Two scans give one signal: only the first changed the list.
    EXPECT_EQ(published, 1);
}
