/*
 * Checks the two sysfs readers that list accessories: one for batteries of HID devices, one for
 * attached USB devices. Both are built on a prepared tree and asked by class name, and they answer
 * with an empty list for a class they do not serve or a root that is missing. The battery reader's
 * static helpers, which find a bus in a device path and read capability bitmaps, are tested on
 * plain strings without a tree.
 */
#include "platform/linux/sysfs_hid_batteries.h"
#include "platform/linux/sysfs_usb_devices.h"
#include "platform/linux_test_support.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

const QString kFirstClass = QStringLiteral("AppleDeviceManagementHIDEventService");

// An entry with a percent, or with the level word a supply gives in its place.
PropertyDictionary hidEntry(const char* product, std::variant<qint64, const char*> battery,
                            std::optional<const char*> transport,
                            std::optional<std::pair<qint64, qint64>> codes) {
    // These two keys are in every expected entry; the rest depend on the arguments.
    PropertyDictionary entry{{"Built-In", PropertyValue::boolean(false)},
                             {"Product", PropertyValue::text(product)}};
    // The kind held by the variant picks the key: 55 goes under BatteryPercent, "Normal" under
    // BatteryLevelWord, so an entry has one of them and not both.
    if (const auto* percent = std::get_if<qint64>(&battery)) {
        entry["BatteryPercent"] = PropertyValue::signedInteger(*percent);
    } else {
        entry["BatteryLevelWord"] = PropertyValue::text(std::get<const char*>(battery));
    }
    if (transport) entry["Transport"] = PropertyValue::text(*transport);
    // The pair is a HID usage page and usage: (1, 2) is a mouse, (1, 6) a keyboard and (13, 5) a
    // touch pad. Without a pair both keys stay absent, so a kind that was merely guessed would
    // fail the comparison.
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
        hidEntry("MX Master 3S", qint64(55), "Bluetooth", std::pair(1, 2)),
        hidEntry("Desk Trackpad", qint64(91), "Bluetooth", std::pair(13, 5)),
        hidEntry("USB Keyboard", qint64(80), "USB", std::pair(1, 6)),
        // Keyboard and pointer input devices on one node: the name decides.
        hidEntry("Unifying Receiver", qint64(40), "USB", std::nullopt),
        // Only a level, and no device to tell its bus.
        hidEntry("Pen", "Normal", std::nullopt, std::nullopt),
    };
    // Left out: the laptop's own battery.
    const auto entries = batteries.entries(kFirstClass);
    // Stops on a different count, because the loop below indexes both lists by the same number.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(entries[i], expected[i]) << describeProperties(entries[i]).toStdString();

    EXPECT_TRUE(batteries.entries("IOAppleBluetoothHIDDriver").empty()) << "listed under the first class only";
    EXPECT_TRUE(SysfsHidBatteries(sysfsTree("no-such-tree")).entries(kFirstClass).empty());
}

TEST(SysfsHidBatteries, AMouseThatReportsOnlyALevelIsListedOnItsReceiversBus) {
    const auto entries = SysfsHidBatteries(sysfsTree("mouse-only")).entries(kFirstClass);
    ASSERT_EQ(entries.size(), 1u) << "the mains supply is no accessory";
    EXPECT_EQ(entries[0], hidEntry("Wireless Mouse M650", "Normal", "USB", std::pair(1, 2)))
        << describeProperties(entries[0]).toStdString();
}

TEST(SysfsHidBatteries, TheBusASupplyHangsOn) {
    // A HID node's name begins with its bus number in hexadecimal: 0003 is USB, 0005 Bluetooth,
    // 0018 I2C. Without such a node the part nearest the supply decides:
    // usb1/1-7/1-7:1.0/bluetooth/hci0 is Bluetooth although the controller itself hangs on USB.
    const struct {
        const char* path;
        std::optional<const char*> transport;
    } cases[] = {
        {"/sys/devices/virtual/misc/uhid/0005:046D:B034.0001", "Bluetooth"},
        {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:05AC:024F.0002", "USB"},
        // A device paired with a receiver: its own node, on the receiver's USB bus.
        {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.2/0003:046D:C52B.0005/0003:046D:4055.0006",
         "USB"},
        // A HID node of another bus (I2C) decides, whatever lies above it.
        {"/sys/devices/pci0000:00/0000:00:15.0/i2c_designware.0/i2c-0/i2c-WCOM0001:00/0018:2D1F:0001.0001",
         std::nullopt},
        // No HID node: the USB device or Bluetooth controller above.
        {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-7/1-7:1.0", "USB"},
        {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-7/1-7:1.0/bluetooth/hci0/hci0:256", "Bluetooth"},
        {"/sys/devices/platform/wacom", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto transport = SysfsHidBatteries::transportOfPath(c.path);
        EXPECT_EQ(transport, c.transport ? std::optional<QString>(*c.transport) : std::nullopt) << c.path;
    }
}

TEST(SysfsHidBatteries, CapabilityBitmaps) {
    // A bitmap is hexadecimal words of 64 bits, the highest first. "143" is 1 0100 0011 in binary,
    // so bits 0, 1, 6 and 8 are set. In "70000 0 0 0 0" four words lie below the first, so its
    // bits 16 to 18 become 256 + 16 = 272 up to 274. Seventeen digits no longer fit a word.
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
        // Keeps "no bits set" apart from "not readable": "0" gives a bitmap with nothing set, an
        // empty text gives none at all.
        ASSERT_EQ(bits.has_value(), c.setBits.has_value()) << c.text;
        if (!bits) continue;
        QList<int> set;
        // Collects the set bits only, so the length of the returned bitmap is left open.
        for (int i = 0; i < bits->size(); ++i) {
            if (bits->at(i)) set.append(i);
        }
        EXPECT_EQ(set, *c.setBits) << c.text;
    }
}

TEST(SysfsUsbDevices, DevicesWithTheirHexIdentifiersAndTexts) {
    SysfsUsbDevices usb(sysfsTree("usb-devices"));
    // Each entry holds the vendor, the name, the serial number and the product, with the
    // identifiers read as hexadecimal. The reader reports what a device says of itself and does
    // not judge it: the "iPhone" of vendor 0x1234 is listed like the others.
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
