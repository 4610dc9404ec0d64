#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The computer's Bluetooth radio as the device readers use it: its state, the advertisements it
// hears while scanning, and the LE peripherals the system holds connected. Everything is called,
// and every answer arrives, on the main thread. The readers never connect to or disconnect from a
// device: the peripherals are the user's keyboards and mice, held by the system.

enum class BluetoothRadioState {
    unknown,       // not reported yet
    poweredOn,
    poweredOff,
    unauthorized,  // this user may not use Bluetooth
    unsupported,   // no Bluetooth here: no service, no adapter
};

class BluetoothRadio : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual BluetoothRadioState state() const = 0;
    // Starts following the radio (the first call; later calls do nothing). The state is reported
    // through stateChanged, soon after, and at every change.
    virtual void open() = 0;
    // Opens the radio for a new client and runs `onState` (in `client`'s context) at each state
    // report, the first soon after, also when the radio knew its state before.
    void follow(QObject* client, std::function<void()> onState);

Q_SIGNALS:
    void stateChanged();
};

// Scanning for advertisements, with no filter on services.
class BluetoothAdvertisements : public BluetoothRadio {
    Q_OBJECT

public:
    using BluetoothRadio::BluetoothRadio;

    virtual bool isScanning() const = 0;
    // Only while powered on. Every advertisement heard from then on is reported, repeats included.
    virtual void startScan() = 0;
    virtual void stopScan() = 0;

Q_SIGNALS:
    // One advertisement carrying manufacturer data: the data as the advertisement has it (the
    // company identifier first, little-endian) and the sender's advertised name, if any.
    void advertised(const QByteArray& manufacturerData, const std::optional<QString>& name);
};

// One connected LE peripheral that offers the battery service.
struct BatteryPeripheral {
    QString identifier;
    std::optional<QString> name;
    // The battery level characteristic's value as read (its first byte is the percent); none when
    // it could not be read.
    std::optional<QByteArray> level;

    bool operator==(const BatteryPeripheral&) const = default;
};

class BluetoothBatteryPeripherals : public BluetoothRadio {
    Q_OBJECT

public:
    using BluetoothRadio::BluetoothRadio;

    // Asks for the connected peripherals that offer the battery service, with their levels; the
    // answer goes to `done` on the main thread unless `context` is gone by then.
    virtual void retrieveConnected(QObject* context, std::function<void(QList<BatteryPeripheral>)> done) = 0;
};
