#include "devices/mobile_device_bridge.h"

#include "battery/energy_log.h"
#include "platform/device_sources.h"
#include "platform/platform.h"

MobileDeviceBridge& MobileDeviceBridge::shared() {
    // Never freed: the link lives as long as the process.
    static MobileDeviceBridge* bridge = new MobileDeviceBridge(Scheduler::main());
    return *bridge;
}

MobileDeviceBridge::MobileDeviceBridge(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler), available_(Platform::mobileDevices().isAvailable()) {}

MobileDeviceBridge::~MobileDeviceBridge() = default;

void MobileDeviceBridge::startPeriodic() {
    if (refreshTimer_) return;
    refresh();
    refreshTimer_ = scheduler_.repeating(kRefreshIntervalSeconds, 0, this, [this] { refresh(); });
    EnergyLog::mobileDeviceStart();
}

void MobileDeviceBridge::stopPeriodic() {
    if (!refreshTimer_) return;
    refreshTimer_.reset();
    EnergyLog::mobileDeviceStop();
}

void MobileDeviceBridge::refresh() {
    // Reading attached devices comes with the libimobiledevice backend; until then no device can
    // be attached, so there is nothing to read.
}
