#pragma once

#include "devices/device_level.h"
#include "platform/date.h"

#include <QList>
#include <QObject>
#include <QPointer>

class AlertSettings;
class MobileDeviceBridge;

// Turns the batteries of the user's other devices into one published list of levels. It has no
// timer: it is ticked after every battery reading, and the refresh coordinator tells it when the
// panel opens and whether the Devices tab shows. One process-wide instance, never freed. Its
// sources (the iOS devices of the bridge, the AirPods listener) publish nothing yet on Linux, so
// the list stays empty.
class DeviceWatch : public QObject {
    Q_OBJECT

public:
    static DeviceWatch& shared();
    using QObject::QObject;

    const QList<DeviceLevel>& levels() const { return levels_; }
    bool isDevicesTabVisible() const { return devicesTabVisible_; }
    bool isBound() const { return bound_; }

    // Once per process keeps both weakly; later calls do nothing.
    void bind(MobileDeviceBridge* bridge, AlertSettings* alerts);
    // After every successful battery reading.
    void tick(Date now);
    // The panel opened on the Mac tab.
    void popoverOpened(Date now);
    // Whether the panel is open on the Devices tab; nothing when unchanged.
    void setDevicesTabVisible(bool visible);

Q_SIGNALS:
    void levelsChanged();

private:
    QList<DeviceLevel> levels_;
    QPointer<MobileDeviceBridge> bridge_;
    QPointer<AlertSettings> alerts_;
    bool bound_ = false;
    bool devicesTabVisible_ = false;
};
