#pragma once

#include "devices/bt_device.h"
#include "platform/property_value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class HidBatteries;

// The battery percent that Bluetooth keyboards, mice and trackpads publish on their input-device
// entries, and the rule by which the Bluetooth scanner combines its sources.
namespace BluetoothHIDBattery {

// One input-device entry with a battery.
struct Raw {
    QString product;
    std::optional<qint64> percent;  // none: a level word that gives no figure ("Unknown")
    std::optional<QString> transport;
    bool builtIn = false;
    std::optional<qint64> usagePage;  // primary usage page
    std::optional<qint64> usage;      // primary usage
    bool approximate = false;         // the percent stands for a level word

    bool operator==(const Raw&) const = default;
};

// The entry classes read, in this order.
inline const QStringList registryClasses = {
    QStringLiteral("AppleDeviceManagementHIDEventService"), QStringLiteral("IOAppleBluetoothHIDDriver"),
    QStringLiteral("AppleHSBluetoothDevice"), QStringLiteral("BNBMouseDevice"),
    QStringLiteral("BNBTrackpadDevice")};

// The first of "BatteryPercent", "BatteryLevel", "DeviceBatteryLevel" and "BatteryPercentage" whose
// value is a whole number from 0 to 100 (0 is a level; 255 and other values move on to the next key).
std::optional<qint64> percent(const PropertyDictionary& properties);
// A battery that reports only a level ("BatteryLevelWord", as the kernel writes it) has the figure
// desktop power tools show for it: Critical 5, Low 10, Normal 55, High 70, Full 100. "Unknown" is
// a level with no figure; any other word, or none, is no level at all.
struct Level {
    std::optional<qint64> percent;
    bool operator==(const Level&) const = default;
};
std::optional<Level> levelOfWord(const PropertyDictionary& properties);
// The bus of an entry's "Transport": "USB" and "Bluetooth" (any letter case); any other
// transport, or none (a battery whose bus could not be told), is another bus.
BTDevice::Bus busOf(const std::optional<QString>& transport);
// Every entry of the registry classes with a percent or a level and a name (the first text of
// "Product", "DeviceName" and "BD_ADDR"; an empty one skips the entry), in class order, then
// registry order: an accessory appears once per class that lists it. Blocks for a moment: the
// scanner's queue.
QList<Raw> scan(HidBatteries& source);
QList<Raw> scan();  // the platform's
// The kind from the usage codes (trackpad 13/5, keyboard 1/6 and 1/7, mouse 1/2), else from the name.
BTDevice::Kind kind(const Raw& raw);
// The accessories among the entries: built-in ones, the internal "FIFO" transport and names with
// "internal" left out; one row per lower-cased name (the first), id "hid-" and that name, on the
// bus of its transport; sorted by name.
QList<BTDevice> devices(const QList<Raw>& raws);
// All of `base`, then each device of `other` whose lower-cased name `base` does not have, sorted by
// name: a source earlier in the chain wins for an accessory of the same name.
QList<BTDevice> merge(const QList<BTDevice>& base, const QList<BTDevice>& other);

}  // namespace BluetoothHIDBattery
