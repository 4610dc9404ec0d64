#pragma once

#include "devices/bt_device.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>

#include <optional>

class BluetoothBatteryPeripherals;
struct BatteryPeripheral;

// The battery levels of connected Bluetooth LE peripherals that offer the standard battery service
// (0x180F, its level 0x2A19). It only reads: the peripherals are held connected by the system, and
// stopping forgets them without touching their connections. Levels and names live for the run; a
// peripheral that goes away keeps its last level. Main thread.
class BluetoothLEBattery : public QObject {
    Q_OBJECT

public:
    static inline const QString batteryServiceUUID = QStringLiteral("180F");
    static inline const QString batteryLevelUUID = QStringLiteral("2A19");
    // The name of a peripheral that has none.
    static inline const QString unnamedPeripheral = QStringLiteral("Bluetooth device");

    explicit BluetoothLEBattery(QObject* parent = nullptr);  // on the platform's radio
    explicit BluetoothLEBattery(BluetoothBatteryPeripherals& radio, QObject* parent = nullptr);
    ~BluetoothLEBattery() override;

    // Unknown until the radio first reports its state, then whether it is powered on.
    std::optional<bool> available() const { return available_; }
    // Whether the radio is followed (from the first start on).
    bool hasCentral() const { return hasCentral_; }
    // The last level read per peripheral, and the name per peripheral.
    const QMap<QString, qint64>& levels() const { return levels_; }
    const QMap<QString, QString>& names() const { return names_; }
    // The peripherals held while reading.
    const QSet<QString>& tracked() const { return tracked_; }

    // The first call follows the radio (its state report then reads); later calls re-read.
    void start();
    // Forgets the tracked peripherals; the levels and names stay.
    void stop();
    // Reads the connected peripherals, only while the radio is on.
    void reread();
    // One record per level that has a name, sorted by name: id "ble-" and the identifier.
    QList<BTDevice> devices() const;

    // One peripheral's answer: tracked and named, and its level stored when its value's first byte
    // is a percent (an empty value or one over 100 leaves the previous level).
    void receive(const BatteryPeripheral& peripheral);

Q_SIGNALS:
    void availableChanged();
    // The levels or names changed (the scanner merges its sources again).
    void levelsChanged();

private:
    void stateDidChange();
    void received(const QList<BatteryPeripheral>& peripherals);

    BluetoothBatteryPeripherals& radio_;
    std::optional<bool> available_;
    bool hasCentral_ = false;
    QMap<QString, qint64> levels_;
    QMap<QString, QString> names_;
    QSet<QString> tracked_;
    quint64 generation_ = 0;  // a stop makes answers asked for before it late
};
