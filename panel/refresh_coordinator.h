#pragma once

#include "panel/refresh_tab.h"

#include <QObject>
#include <QPointer>

#include <functional>

class BatteryMonitor;
class BluetoothScanner;
class DeviceScanner;
class MobileDeviceBridge;
class SignificantEnergy;

// The one switch of the work that depends on the panel: whether the panel is open and which tab
// it shows decide the battery's pace (3 s open, 30 s closed), the 1 s live-power timer (open on
// the Mac tab), the energy sampler (where the energy card shows), the Mac tab's device refresh,
// the Devices tab's scanners and the device watch's Devices-tab mode. Outside the developer modes
// nothing else starts or stops that work.
//
// The coordinator holds its services weakly: a service that is gone is skipped.
class RefreshCoordinator : public QObject {
    Q_OBJECT

public:
    explicit RefreshCoordinator(QObject* parent = nullptr);

    bool popoverOpen() const { return popoverOpen_; }
    void setPopoverOpen(bool open);
    // The tab whose work runs (Other while closed) and the last tab the panel reported.
    RefreshTab tab() const { return tab_; }
    void setCurrentTab(RefreshTab tab) { tab_ = tab; }
    RefreshTab lastTab() const { return lastTab_; }
    void setLastTab(RefreshTab tab) { lastTab_ = tab; }
    bool isConfigured() const { return configured_; }
    BatteryMonitor* battery() const;
    SignificantEnergy* energy() const;
    BluetoothScanner* bluetooth() const;
    DeviceScanner* usb() const;
    MobileDeviceBridge* bridge() const;

    // Called after an effective tab change (the panel controller re-measures its content).
    std::function<void(RefreshTab)> onTabChange;
    // Whether the energy card (and so its sampler) is on screen on a tab; by default the Mac tab.
    std::function<bool(RefreshTab)> energyVisible;
    static bool defaultEnergyVisible(RefreshTab tab) { return tab == RefreshTab::Mac; }

    static constexpr double kBluetoothStaleSeconds = 120;  // the Mac tab's refresh of accessories

    // Points the weak references at the services; only the first call counts. A service left out
    // is skipped.
    void configure(BatteryMonitor* battery, SignificantEnergy* energy = nullptr,
                   BluetoothScanner* bluetooth = nullptr, DeviceScanner* usb = nullptr,
                   MobileDeviceBridge* bridge = nullptr);

    // The panel reports its visible tab. While closed only `lastTab` is recorded; the current tab
    // changes nothing.
    void setTab(RefreshTab tab);
    // Re-derives every switched effect from the open state and the tab.
    void apply();

    // The opening and closing sequences of the status item: open on the panel's first tab, then
    // closed with no tab; each applies and writes its energy-log line.
    void markOpened(RefreshTab initialTab);
    void markClosed();

Q_SIGNALS:
    void popoverOpenChanged(bool open);

private:
    bool popoverOpen_ = false;
    QPointer<BatteryMonitor> battery_;
    QPointer<SignificantEnergy> energy_;
    QPointer<BluetoothScanner> bluetooth_;
    QPointer<DeviceScanner> usb_;
    QPointer<MobileDeviceBridge> bridge_;
    bool configured_ = false;
    RefreshTab tab_ = RefreshTab::Other;
    RefreshTab lastTab_ = RefreshTab::Other;
};
