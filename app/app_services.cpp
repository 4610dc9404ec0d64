#include "app/app_services.h"

#include "alerts/capacity_warning_watch.h"
#include "alerts/charge_glow_presenter.h"
#include "alerts/smart_alert_engine.h"
#include "alerts/smart_alert_presenter.h"
#include "app/charge_replay.h"
#include "app/fallback_tick.h"
#include "app/settings_window.h"
#include "app/updater_controller.h"
#include "battery/battery_monitor.h"
#include "battery/clamshell_monitor.h"
#include "battery/history_store.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_scanner.h"
#include "devices/device_watch.h"
#include "devices/devices_overview_card.h"
#include "devices/mobile_device_bridge.h"
#include "devices/widget_feed.h"
#include "panel/popover_view.h"
#include "panel/refresh_coordinator.h"
#include "power/backup_watcher.h"
#include "power/keep_awake.h"
#include "power/significant_energy.h"
#include "power/sleep_drain_detective.h"
#include "power/wide_awake.h"
#include "settings/alert_settings.h"
#include "settings/menu_bar_settings.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcApp, "app.brightwell.app")
}

AppServices& AppServices::shared() {
    // Built once, on the main thread, and never freed: the services live until the process ends.
    static AppServices* services = new AppServices;
    return *services;
}

// Every service in its place of the order: the monitor first, so the first reading exists before
// anything else is built. Nothing here needs a battery, a system bus or a status area.
AppServices::AppServices()
    : monitor_(std::make_unique<BatteryMonitor>()),
      scanner_(std::make_unique<DeviceScanner>()),
      bridge_(&MobileDeviceBridge::shared()),
      coordinator_(std::make_unique<RefreshCoordinator>()),
      menuBar_(std::make_unique<MenuBarSettings>(Defaults::standard())),
      bluetooth_(std::make_unique<BluetoothScanner>()),
      energy_(std::make_unique<SignificantEnergy>()),
      updater_(std::make_unique<UpdaterController>()),
      alerts_(std::make_unique<AlertSettings>(Defaults::standard())),
      keepAwake_(std::make_unique<KeepAwake>()),
      wideAwake_(std::make_unique<WideAwake>(Defaults::standard())),
      clamshell_(std::make_unique<ClamshellMonitor>()),
      sleepDrain_(std::make_unique<SleepDrainDetective>()),
      capacityWarning_(std::make_unique<CapacityWarningWatch>(&CapacityWarningWatch::presentOnSharedPresenter,
                                                              Defaults::standard())) {
    // The lid-closed mode's end reports and the sleep-drain cards go to the island, which sits above
    // the power modes.
    wideAwake_->emit = [](const SmartAlert& card) { SmartAlertPresenter::shared().present(card); };
    sleepDrain_->emit = [](const SmartAlert& card) { SmartAlertPresenter::shared().present(card); };
}

AppServices::~AppServices() = default;

bool AppServices::energyVisible(RefreshTab tab, const QList<DeviceLevel>& levels,
                                const QList<BTDevice>& accessories, std::optional<Date> lastScan, Date now) {
    if (tab == RefreshTab::Apps) return true;
    if (tab != RefreshTab::Mac) return false;
    return DevicesOverviewCard::items(levels, accessories, lastScan, now).isEmpty();
}

void AppServices::start() {
    started_ = true;
    BatteryMonitor* monitor = monitor_.get();
    // 1-3: the services that follow others, each once per process.
    SmartAlertEngine::shared().start(monitor, alerts_.get(), energy_.get(), bridge_);
    sleepDrain_->start(alerts_.get(), monitor);
    capacityWarning_->start(
        alerts_.get(),
        [monitor = QPointer<BatteryMonitor>(monitor)]() -> std::optional<QList<HealthSample>> {
            if (!monitor) return std::nullopt;
            return monitor->store().samples();
        },
        [monitor = QPointer<BatteryMonitor>(monitor)]() -> std::optional<BatterySnapshot> {
            if (!monitor) return std::nullopt;
            return monitor->snapshot();
        },
        &monitor->store(), &HistoryStore::samplesChanged);

    // 4-5: the coordinator's energy rule and its services.
    coordinator_->energyVisible = [bluetooth = bluetooth_.get()](RefreshTab tab) {
        return energyVisible(tab, DeviceWatch::shared().levels(), bluetooth->devices(), bluetooth->lastScan(),
                             Date::now());
    };
    coordinator_->configure(monitor, energy_.get(), bluetooth_.get(), scanner_.get(), bridge_);

    // 6-8: the device watch, the widget feed and the charge animation's reading.
    DeviceWatch::shared().bind(bridge_, alerts_.get());
    WidgetFeed::shared().start(monitor);
    ChargeGlowPresenter::shared().snapshot = [monitor] { return monitor->snapshot(); };

    // 9-10: the developer replays, then the menu bar's two-second watts.
    qaPlayCharge();
    wireMenuBarLive();

    // 11: the work that rides on every successful reading; it has no timers of its own.
    BackupWatcher::shared().bind(wideAwake_.get(), keepAwake_.get());
    const auto deviceWork = [](Date now) {
        DeviceWatch::shared().tick(now);
        WidgetFeed::shared().tick(now);
    };
    monitor->onRefresh = [deviceWork] {
        const Date now = Date::now();
        BackupWatcher::shared().check(now);
        deviceWork(now);
    };
    // Without a battery reading the device and widget work runs on a timer of its own.
    fallbackTick_ = std::make_unique<FallbackTick>(
        Scheduler::main(), [monitor] { return monitor->snapshot().has_value(); }, [deviceWork] { deviceWork(Date::now()); });
    QObject::connect(monitor, &BatteryMonitor::snapshotChanged, fallbackTick_.get(), &FallbackTick::follow);
    fallbackTick_->follow();

    // 12: closing the lid during a lid-closed session puts the display to sleep.
    clamshell_->onLidChange = [wideAwake = wideAwake_.get()](bool closed) { wideAwake->handleLidChange(closed); };
}

void AppServices::wireMenuBarLive() {
    QObject::disconnect(menuLiveWiring_);
    // Delivered on a later turn of the main loop: the change that signalled is in place by then.
    const auto apply = [monitor = monitor_.get(), menuBar = menuBar_.get()] {
        monitor->setMenuLive(menuBar->wantsFastWatts());
    };
    menuLiveWiring_ = QObject::connect(menuBar_.get(), &MenuBarSettings::willChange, monitor_.get(), apply,
                                       Qt::QueuedConnection);
    QMetaObject::invokeMethod(monitor_.get(), apply, Qt::QueuedConnection);
}

void AppServices::qaPlayCharge() {
    const std::optional<ChargeReplay::Plan> plan = ChargeReplay::parse(QCoreApplication::arguments());
    if (!plan) return;
    ChargeReplay::schedule(*plan, Scheduler::main(), monitor_.get(),
                           [](qint64 number, qint64 count, ChargeAnimationStyle style) {
                               qCInfo(lcApp, "QA charge play %lld/%lld: %s", static_cast<long long>(number),
                                      static_cast<long long>(count),
                                      qUtf8Printable(ChargeAnimationStyles::caseName(style)));
                               ChargeGlowPresenter::shared().present(style, true);
                           });
}

std::unique_ptr<PopoverView> AppServices::rootView(std::optional<Defaults> store, const Clock* clock) const {
    PopoverView::Services services;
    services.clock = clock;
    services.monitor = monitor_.get();
    services.coordinator = coordinator_.get();
    services.menuBar = menuBar_.get();
    const QPointer<UpdaterController> updater = updater_.get();
    services.canCheckForUpdates = [updater] { return updater && updater->canCheck(); };
    services.hasUpdateChannel = updater && updater->hasChannel();
    services.checkForUpdates = [updater] {
        if (updater) updater->checkForUpdates();
    };
    services.alerts = alerts_.get();
    services.scanner = scanner_.get();
    services.bluetooth = bluetooth_.get();
    services.bridge = bridge_;
    services.energy = energy_.get();
    services.keepAwake = keepAwake_.get();
    services.wideAwake = wideAwake_.get();
    services.sleepDrain = sleepDrain_.get();
    services.openSettings = [] { SettingsWindow::open(); };
    auto view = std::make_unique<PopoverView>(services, store.value_or(Defaults::standard()));
    QObject::connect(updater_.get(), &UpdaterController::canCheckChanged, view.get(),
                     &PopoverView::setCanCheckForUpdates);
    return view;
}
