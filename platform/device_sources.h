#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the device scanners ask the system about the user's other devices: Bluetooth accessories
// that report a battery, USB-attached devices, and iOS devices. The Linux answers come from BlueZ,
// the USB device tree and libimobiledevice; until those backends are built, both backends answer
// that nothing is connected, as a machine without such devices would.

// One connected Bluetooth accessory with at least one battery level, as the system reports it.
struct BluetoothBatteryReport {
    QString id;
    QString name;
    std::optional<QString> minorType;  // the system's word for the kind of device
    std::optional<qint64> battery;
    std::optional<qint64> left;
    std::optional<qint64> right;
    std::optional<qint64> caseLevel;

    bool operator==(const BluetoothBatteryReport&) const = default;
};

class BluetoothBatteries {
public:
    virtual ~BluetoothBatteries() = default;
    // The connected accessories; blocks for a moment, so it is called on a worker queue.
    virtual QList<BluetoothBatteryReport> connectedAccessories() = 0;
};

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

// The answer of a machine where none of these can be seen.
class NoDeviceSources final : public BluetoothBatteries, public UsbDevices {
public:
    QList<BluetoothBatteryReport> connectedAccessories() override { return {}; }
    QList<UsbDeviceEntry> attached(const QString&) override { return {}; }
};
