#include "alerts/smart_alert_engine.h"

#include "battery/battery_monitor.h"
#include "devices/ios_device.h"
#include "devices/mobile_device_bridge.h"
#include "power/significant_energy.h"
#include "settings/alert_settings.h"

SmartAlertEngine& SmartAlertEngine::shared() {
    static SmartAlertEngine* engine = new SmartAlertEngine;
    return *engine;
}

void SmartAlertEngine::start(BatteryMonitor* monitor, AlertSettings* alerts, SignificantEnergy* energy,
                             MobileDeviceBridge* bridge) {
    if (started_) return;
    started_ = true;
    monitor_ = monitor;
    alerts_ = alerts;
    energy_ = energy;
    bridge_ = bridge;
}

QString SmartAlertEngine::deviceSymbol(const IOSDevice& device) {
    switch (device.family()) {
        case IOSDevice::Family::watch:
            return QStringLiteral("applewatch");
        case IOSDevice::Family::iPad:
            return QStringLiteral("ipad");
        case IOSDevice::Family::iPod:
            return QStringLiteral("ipodtouch");
        case IOSDevice::Family::iPhone:
            break;
    }
    return QStringLiteral("iphone");
}
