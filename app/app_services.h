#pragma once

#include "platform/defaults.h"

#include <memory>
#include <optional>

class AlertSettings;
class BatteryMonitor;
class MenuBarSettings;
class PopoverView;
class RefreshCoordinator;
class UpdaterController;

// The composition root: one object, built on first use, that creates the long-lived services in
// a fixed order and keeps them for the whole run. Later services join in their place of the order.
class AppServices {
public:
    static AppServices& shared();

    BatteryMonitor* monitor() const { return monitor_.get(); }
    RefreshCoordinator* coordinator() const { return coordinator_.get(); }
    MenuBarSettings* menuBar() const { return menuBar_.get(); }
    UpdaterController* updater() const { return updater_.get(); }
    AlertSettings* alerts() const { return alerts_.get(); }

    // The panel's root view on the container's services; `store` keeps the view's own settings
    // (the standard defaults when absent).
    std::unique_ptr<PopoverView> rootView(std::optional<Defaults> store = std::nullopt) const;

    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

private:
    AppServices();
    ~AppServices();

    std::unique_ptr<BatteryMonitor> monitor_;
    std::unique_ptr<RefreshCoordinator> coordinator_;
    std::unique_ptr<MenuBarSettings> menuBar_;
    std::unique_ptr<UpdaterController> updater_;
    std::unique_ptr<AlertSettings> alerts_;
};
