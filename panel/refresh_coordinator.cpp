#include "panel/refresh_coordinator.h"

#include "battery/battery_monitor.h"
#include "battery/energy_log.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_scanner.h"
#include "devices/device_watch.h"
#include "devices/mobile_device_bridge.h"
#include "power/significant_energy.h"

RefreshCoordinator::RefreshCoordinator(QObject* parent)
    : QObject(parent), energyVisible(&RefreshCoordinator::defaultEnergyVisible) {}

void RefreshCoordinator::setPopoverOpen(bool open) {
    if (open == popoverOpen_) return;
    popoverOpen_ = open;
    Q_EMIT popoverOpenChanged(open);
}

BatteryMonitor* RefreshCoordinator::battery() const {
    return battery_;
}
SignificantEnergy* RefreshCoordinator::energy() const {
    return energy_;
}
BluetoothScanner* RefreshCoordinator::bluetooth() const {
    return bluetooth_;
}
DeviceScanner* RefreshCoordinator::usb() const {
    return usb_;
}
MobileDeviceBridge* RefreshCoordinator::bridge() const {
    return bridge_;
}

void RefreshCoordinator::configure(BatteryMonitor* battery, SignificantEnergy* energy,
                                   BluetoothScanner* bluetooth, DeviceScanner* usb,
                                   MobileDeviceBridge* bridge) {
    if (configured_) return;
    configured_ = true;
    battery_ = battery;
    energy_ = energy;
    bluetooth_ = bluetooth;
    usb_ = usb;
    bridge_ = bridge;
}

void RefreshCoordinator::setTab(RefreshTab tab) {
    lastTab_ = tab;
    if (!popoverOpen_) return;
    if (tab == tab_) return;
    tab_ = tab;
    apply();
    EnergyLog::tab(RefreshTabs::rawValue(tab));
    if (onTabChange) onTabChange(tab);
}

void RefreshCoordinator::apply() {
    const bool open = popoverOpen_;
    // 1-2: the battery's pace and the panel's live-power timer.
    if (battery_) {
        battery_->setFast(open);
        battery_->setLivePanel(open && tab_ == RefreshTab::Mac);
    }
    // 3: the energy sampler where the energy card shows.
    if (energy_) {
        if (open && energyVisible && energyVisible(tab_))
            energy_->start();
        else
            energy_->pause();
    }
    // 4: the Mac tab catches up on the other devices at every apply.
    if (open && tab_ == RefreshTab::Mac) {
        const Date now = Date::now();
        DeviceWatch::shared().popoverOpened(now);
        if (bluetooth_) bluetooth_->refreshIfStale(now, kBluetoothStaleSeconds);
    }
    // 5: the Devices tab's scanners; the LE reader is told to stop at every other apply.
    if (open && tab_ == RefreshTab::Devices) {
        if (bluetooth_) bluetooth_->start();
        if (usb_) usb_->start();
        if (bridge_) bridge_->startPeriodic();
    } else {
        if (bluetooth_) bluetooth_->stop();
        if (usb_) usb_->stop();
        if (bridge_) bridge_->stopPeriodic();
    }
    // 6: the device watch's Devices-tab mode.
    DeviceWatch::shared().setDevicesTabVisible(open && tab_ == RefreshTab::Devices);
}

// Observers of the open state hear of the change once the sequence is complete, so a panel that
// reports its tab on opening finds the coordinator already on it.
void RefreshCoordinator::markOpened(RefreshTab initialTab) {
    const bool changed = !popoverOpen_;
    popoverOpen_ = true;
    lastTab_ = initialTab;
    tab_ = initialTab;
    apply();
    EnergyLog::popover(true, RefreshTabs::rawValue(tab_));
    if (changed) Q_EMIT popoverOpenChanged(true);
}

void RefreshCoordinator::markClosed() {
    const bool changed = popoverOpen_;
    popoverOpen_ = false;
    tab_ = RefreshTab::Other;
    apply();
    EnergyLog::popover(false, RefreshTabs::rawValue(tab_));
    if (changed) Q_EMIT popoverOpenChanged(false);
}
