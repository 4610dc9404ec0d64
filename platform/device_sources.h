#pragma once

#include "platform/property_value.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// What the device scanners ask the system about the user's other devices: Bluetooth accessories
// that report a battery and USB-attached devices. The Linux answers come from BlueZ and sysfs. The
// Bluetooth radio itself (advertisements, LE peripherals) is in bluetooth_radio.h.

// --- The system's Bluetooth report ---

// The connected Bluetooth accessories as one JSON document in the shape of the system profiler's
// Bluetooth report: {"SPBluetoothDataType": [{"device_connected": [{"<name>": {"device_address": …,
// "device_minorType": …, "device_batteryLevelMain": …}}, …]}]}.
class BluetoothReport {
public:
    virtual ~BluetoothReport() = default;
    // The document, or nothing when no report can be had; blocks for at most about
    // `timeLimitSeconds`, so it is called on a worker queue.
    virtual std::optional<QByteArray> document(double timeLimitSeconds) = 0;
};

// --- Input devices that publish a battery ---

// The property dictionaries of the input-device entries of one registry class, with the keys the
// HID battery reader expects ("BatteryPercent", "Product", "Transport", "Built-In",
// "PrimaryUsagePage", "PrimaryUsage"); any thread.
class HidBatteries {
public:
    virtual ~HidBatteries() = default;
    // The entries of `registryClass`, in registry order; none when the class cannot be listed.
    virtual std::vector<PropertyDictionary> entries(const QString& registryClass) = 0;
};

// --- USB devices ---

// One attached USB device, with the properties the USB scanner reads.
struct UsbDeviceEntry {
    std::optional<qint64> vendorID;
    std::optional<QString> productName;
    std::optional<QString> serialNumber;
    std::optional<qint64> productID;

    bool operator==(const UsbDeviceEntry&) const = default;
};

class UsbDevices {
public:
    virtual ~UsbDevices() = default;
    // The devices of one device class ("IOUSBHostDevice", "IOUSBDevice"); quick, main thread.
    virtual QList<UsbDeviceEntry> attached(const QString& deviceClass) = 0;
};

// The link to iOS devices is in mobile_devices.h.
