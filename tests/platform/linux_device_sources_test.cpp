#include "platform/linux/sysfs_hid_batteries.h"
#include "platform/linux/sysfs_usb_devices.h"
#include "platform/linux_test_support.h"

#include <gtest/gtest.h>

namespace {

const QString kFirstClass = QStringLiteral("AppleDeviceManagementHIDEventService");

PropertyDictionary hidEntry(const char* product, qint64 percent, std::optional<const char*> transport,
                            std::optional<std::pair<qint64, qint64>> codes) {
    PropertyDictionary entry{{"BatteryPercent", PropertyValue::signedInteger(percent)},
                             {"Built-In", PropertyValue::boolean(false)},
                             {"Product", PropertyValue::text(product)}};
    if (transport) entry["Transport"] = PropertyValue::text(*transport);
    if (codes) {
        entry["PrimaryUsagePage"] = PropertyValue::signedInteger(codes->first);
        entry["PrimaryUsage"] = PropertyValue::signedInteger(codes->second);
    }
    return entry;
}

}  // namespace

TEST(SysfsHidBatteries, DeviceScopedSuppliesWithAPercentBecomeEntriesOfTheFirstClass) {
    SysfsHidBatteries batteries(sysfsTree("hid-batteries"));
    const std::vector<PropertyDictionary> expected = {
        hidEntry("MX Master 3S", 55, "Bluetooth", std::pair(1, 2)),
        hidEntry("Desk Trackpad", 91, "Bluetooth", std::pair(13, 5)),
        hidEntry("USB Keyboard", 80, "USB", std::pair(1, 6)),
        // Keyboard and pointer input devices on one node: the name decides.
        hidEntry("Unifying Receiver", 40, "USB", std::nullopt),
    };
    // Left out: a stylus reporting only "capacity_level", and the laptop's own battery.
    const auto entries = batteries.entries(kFirstClass);
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(entries[i], expected[i]) << describeProperties(entries[i]).toStdString();

    EXPECT_TRUE(batteries.entries("IOAppleBluetoothHIDDriver").empty()) << "listed under the first class only";
    EXPECT_TRUE(SysfsHidBatteries(sysfsTree("no-such-tree")).entries(kFirstClass).empty());
}

TEST(SysfsHidBatteries, CapabilityBitmaps) {
    const struct {
        const char* text;
        std::optional<QList<int>> setBits;
    } cases[] = {
        {"143", QList<int>{0, 1, 6, 8}},
        {"70000 0 0 0 0", QList<int>{272, 273, 274}},
        {"1 0", QList<int>{64}},
        {"0", QList<int>{}},
        {"", std::nullopt},
        {"12g4", std::nullopt},
        {"11111111111111111", std::nullopt},  // wider than a word
    };
    for (const auto& c : cases) {
        const auto bits = SysfsHidBatteries::capabilityBits(c.text);
        ASSERT_EQ(bits.has_value(), c.setBits.has_value()) << c.text;
        if (!bits) continue;
        QList<int> set;
        for (int i = 0; i < bits->size(); ++i) {
            if (bits->at(i)) set.append(i);
        }
        EXPECT_EQ(set, *c.setBits) << c.text;
    }
}

TEST(SysfsUsbDevices, DevicesWithTheirHexIdentifiersAndTexts) {
    SysfsUsbDevices usb(sysfsTree("usb-devices"));
    const QList<UsbDeviceEntry> expected = {
        {0x05ac, "iPhone", "00008110001A2B3C4D5E801E", 0x12a8},
        {0x05ac, "iPad", std::nullopt, 0x12ab},
        {0x05ac, "Magic Keyboard", "F0T1234567", 0x024f},
        {0x1234, "iPhone", "FAKE0001", 0x5678},
        {std::nullopt, "iPhone", "GARBAGE1", 0x12a8},  // a malformed vendor counts as absent
        {0x1d6b, "xHCI Host Controller", "0000:00:14.0", 0x0002},  // the root hub
    };
    EXPECT_EQ(usb.attached(SysfsUsbDevices::kDeviceClass), expected) << "the interface folder is not a device";
    EXPECT_TRUE(usb.attached("IOUSBDevice").isEmpty());
    EXPECT_TRUE(SysfsUsbDevices(sysfsTree("no-such-tree")).attached(SysfsUsbDevices::kDeviceClass).isEmpty());
}
