#pragma once

#include "platform/bluetooth_radio.h"
#include "platform/device_sources.h"
#include "platform/linux/bluez_adapter_watch.h"

#include <QDBusConnection>
#include <QHash>

class QDBusMessage;

// Advertisements through BlueZ discovery on the first adapter: a filter for LE with every
// advertisement signalled (DuplicateData), then StartDiscovery; StopDiscovery ends only ours, as
// BlueZ counts discovery per client. While scanning, the manufacturer data of a device object that
// appears or whose "ManufacturerData" changes is an advertisement; data cached on device objects
// before the scan never is. The sender's name is its "Name" only: "Alias" falls back to the
// address, and a pair of AirPods changes its address all the time.
class LinuxBluetoothAdvertisements final : public BluetoothAdvertisements {
    Q_OBJECT

public:
    explicit LinuxBluetoothAdvertisements(QDBusConnection bus, QObject* parent = nullptr);

    BluetoothRadioState state() const override { return watch_.state(); }
    void open() override { watch_.open(); }
    bool isScanning() const override { return scanning_; }
    void startScan() override;
    void stopScan() override;

private Q_SLOTS:
    void onInterfacesAdded(const QDBusMessage& message);
    void onInterfacesRemoved(const QDBusMessage& message);
    void onDeviceProperties(const QDBusMessage& message);

private:
    void subscribe(bool on);
    void startDiscovery(quint64 scan);
    void learnName(const QString& path, const QVariantMap& device);
    void report(const QString& path, const QVariantMap& device);

    BlueZAdapterWatch watch_;
    bool scanning_ = false;
    bool discovering_ = false;  // our StartDiscovery succeeded and was not stopped yet
    quint64 scan_ = 0;          // counts the scans, so a late reply of an earlier one is ignored
    QHash<QString, QString> names_;  // device path → Name
};

// The connected LE peripherals with the battery service: device objects that are connected and
// list the Battery Service among their UUIDs, identified by their address. BlueZ's battery plugin
// reads the level (GATT 0x180F) for every client, so it is taken from "Battery1.Percentage": no
// connection is made, and nothing is asked of the peripheral.
class LinuxBluetoothBatteryPeripherals final : public BluetoothBatteryPeripherals {
    Q_OBJECT

public:
    explicit LinuxBluetoothBatteryPeripherals(QDBusConnection bus, QObject* parent = nullptr);

    BluetoothRadioState state() const override { return watch_.state(); }
    void open() override { watch_.open(); }
    void retrieveConnected(QObject* context, std::function<void(QList<BatteryPeripheral>)> done) override;

    // The peripherals among BlueZ's objects.
    static QList<BatteryPeripheral> batteryPeripherals(const BlueZ::Objects& objects);

private:
    BlueZAdapterWatch watch_;
};

// The Bluetooth report from BlueZ: every connected device object with a battery, named by its
// "Name" (else "Alias"), its kind from its icon, its level from "Battery1.Percentage". Blocks for
// at most the bus call's time-out (about 2 s); any thread.
class LinuxBluetoothReport final : public BluetoothReport {
public:
    std::optional<QByteArray> document(double timeLimitSeconds) override;

    // The report document of BlueZ's objects.
    static QByteArray documentOf(const BlueZ::Objects& objects);
};
