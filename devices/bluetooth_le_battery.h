#pragma once

#include "devices/bt_device.h"

#include <QList>
#include <QObject>

#include <optional>

// The battery levels of connected Bluetooth LE peripherals that offer the standard battery service.
// On Linux they come from BlueZ; until that client is built no central exists, so the availability
// stays unknown and no peripheral is ever read.
class BluetoothLEBattery : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Unknown until the Bluetooth adapter first reports its state, then whether it is powered on.
    std::optional<bool> available() const { return available_; }
    // Whether a central was ever created (by the first start).
    bool hasCentral() const { return hasCentral_; }

    // The first call creates the central; later calls re-read the connected peripherals.
    void start();
    // Releases every tracked peripheral; nothing when no central was created.
    void stop();
    // Re-reads the connected peripherals when a central exists.
    void reread();
    // One record per read level that has a name, sorted by name.
    QList<BTDevice> devices() const { return {}; }

Q_SIGNALS:
    void availableChanged();
    // The read levels changed (the scanner merges its sources again).
    void levelsChanged();

private:
    std::optional<bool> available_;
    bool hasCentral_ = false;
};
