#include "devices/device_watch.h"

#include "devices/mobile_device_bridge.h"
#include "settings/alert_settings.h"

DeviceWatch& DeviceWatch::shared() {
    static DeviceWatch* watch = new DeviceWatch;
    return *watch;
}

void DeviceWatch::bind(MobileDeviceBridge* bridge, AlertSettings* alerts) {
    if (bound_) return;
    bound_ = true;
    bridge_ = bridge;
    alerts_ = alerts;
}

// Levels are made from iOS device and AirPods readings only, and neither reader exists on this
// platform yet: there is nothing to prune, rebuild or re-read, on a tick or when the panel opens.
void DeviceWatch::tick(Date) {}

void DeviceWatch::popoverOpened(Date) {}

void DeviceWatch::setDevicesTabVisible(bool visible) {
    devicesTabVisible_ = visible;
}
