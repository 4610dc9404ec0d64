#pragma once

#include "devices/bt_device.h"
#include "devices/device_level.h"
#include "panel/refresh_tab.h"
#include "platform/date.h"
#include "platform/defaults.h"

#include <QList>
#include <QMetaObject>

#include <memory>
#include <optional>

class AlertSettings;
class BatteryMonitor;
class BluetoothScanner;
class CapacityWarningWatch;
class ClamshellMonitor;
class Clock;
class DeviceScanner;
class FallbackTick;
class KeepAwake;
class MenuBarSettings;
class MobileDeviceBridge;
class PopoverView;
class RefreshCoordinator;
class SignificantEnergy;
class SleepDrainDetective;
class UpdaterController;
class WideAwake;

// The composition root: one object, built on first use, that creates the fourteen long-lived
// services in a fixed order and keeps them for the whole run. Their constructors start their
// always-on work (the monitor reads at once and starts its timer). `start`, called once when the
// application has launched, wires them to each other; the command-line modes never call it.
class AppServices {
public:
    static AppServices& shared();

    BatteryMonitor* monitor() const { return monitor_.get(); }
    DeviceScanner* scanner() const { return scanner_.get(); }
    MobileDeviceBridge* bridge() const { return bridge_; }
    RefreshCoordinator* coordinator() const { return coordinator_.get(); }
    MenuBarSettings* menuBar() const { return menuBar_.get(); }
    BluetoothScanner* bluetooth() const { return bluetooth_.get(); }
    SignificantEnergy* energy() const { return energy_.get(); }
    UpdaterController* updater() const { return updater_.get(); }
    AlertSettings* alerts() const { return alerts_.get(); }
    KeepAwake* keepAwake() const { return keepAwake_.get(); }
    WideAwake* wideAwake() const { return wideAwake_.get(); }
    ClamshellMonitor* clamshell() const { return clamshell_.get(); }
    SleepDrainDetective* sleepDrain() const { return sleepDrain_.get(); }
    CapacityWarningWatch* capacityWarning() const { return capacityWarning_.get(); }
    bool isStarted() const { return started_; }

    // Wires the services to each other, in a fixed order; see the definition.
    void start();

    // The panel's root view on the container's services; `store` keeps the view's own settings
    // (the standard defaults when absent), and its tabs take "now" from `clock` (the system's when
    // absent).
    std::unique_ptr<PopoverView> rootView(std::optional<Defaults> store = std::nullopt,
                                          const Clock* clock = nullptr) const;

    // Whether the energy sampler runs on a tab: always on the Apps tab; on the Mac tab only while the
    // devices card has nothing to show (the energy card takes its place); never elsewhere.
    static bool energyVisible(RefreshTab tab, const QList<DeviceLevel>& levels,
                              const QList<BTDevice>& accessories, std::optional<Date> lastScan, Date now);

    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

private:
    AppServices();
    ~AppServices();

    void qaPlayCharge();
    void wireMenuBarLive();

    // In the order they are built.
    std::unique_ptr<BatteryMonitor> monitor_;
    std::unique_ptr<DeviceScanner> scanner_;
    MobileDeviceBridge* bridge_;  // the process-wide bridge
    std::unique_ptr<RefreshCoordinator> coordinator_;
    std::unique_ptr<MenuBarSettings> menuBar_;
    std::unique_ptr<BluetoothScanner> bluetooth_;
    std::unique_ptr<SignificantEnergy> energy_;
    std::unique_ptr<UpdaterController> updater_;
    std::unique_ptr<AlertSettings> alerts_;
    std::unique_ptr<KeepAwake> keepAwake_;
    std::unique_ptr<WideAwake> wideAwake_;
    std::unique_ptr<ClamshellMonitor> clamshell_;
    std::unique_ptr<SleepDrainDetective> sleepDrain_;
    std::unique_ptr<CapacityWarningWatch> capacityWarning_;
    std::unique_ptr<FallbackTick> fallbackTick_;
    QMetaObject::Connection menuLiveWiring_;
    bool started_ = false;
};
