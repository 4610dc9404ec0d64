#include "app/app_services.h"

#include "alerts/alert_settings.h"
#include "app/menu_bar_settings.h"
#include "app/panel/popover_view.h"
#include "app/refresh_coordinator.h"
#include "app/updater_controller.h"
#include "battery/battery_monitor.h"

AppServices& AppServices::shared() {
    // Built once, on the main thread, and never freed: the services live until the process ends.
    static AppServices* services = new AppServices;
    return *services;
}

AppServices::AppServices()
    : monitor_(std::make_unique<BatteryMonitor>()),
      coordinator_(std::make_unique<RefreshCoordinator>()),
      menuBar_(std::make_unique<MenuBarSettings>(Defaults::standard())),
      updater_(std::make_unique<UpdaterController>()),
      alerts_(std::make_unique<AlertSettings>(Defaults::standard())) {}

AppServices::~AppServices() = default;

std::unique_ptr<PopoverView> AppServices::rootView(std::optional<Defaults> store) const {
    PopoverView::Services services;
    services.monitor = monitor_.get();
    services.coordinator = coordinator_.get();
    services.menuBar = menuBar_.get();
    services.updater = updater_.get();
    services.alerts = alerts_.get();
    return std::make_unique<PopoverView>(services, store.value_or(Defaults::standard()));
}
