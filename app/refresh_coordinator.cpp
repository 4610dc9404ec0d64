#include "app/refresh_coordinator.h"

#include "battery/battery_monitor.h"
#include "battery/energy_log.h"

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

void RefreshCoordinator::configure(BatteryMonitor* battery) {
    if (configured_) return;
    configured_ = true;
    battery_ = battery;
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
    // The energy sampler, the Mac tab's device refresh and the Devices tab's scanners join here
    // as those services arrive.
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
