#include "app/settings_window.h"

#include "alerts/charge_glow_presenter.h"
#include "app/app_language.h"
#include "app/app_services.h"
#include "app/login_item.h"
#include "battery/battery_monitor.h"
#include "power/wide_awake.h"
#include "settings/alert_settings.h"
#include "settings/menu_bar_settings.h"
#include "platform/platform.h"
#include "platform/motion_preference.h"
#include "windows/whats_new_controller.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include <memory>

namespace SettingsWindow {

namespace {

QPointer<MenuBarSettingsView> gWindow;

}  // namespace

QList<MenuBarSettingsView::MakerLink> parseMakerLinks(const QString& text) {
    QList<MenuBarSettingsView::MakerLink> links;
    for (const QString& entry : text.split(';', Qt::SkipEmptyParts)) {
        const qsizetype bar = entry.indexOf('|');
        if (bar <= 0) continue;
        const QString title = entry.left(bar).trimmed();
        const QUrl address(entry.mid(bar + 1).trimmed(), QUrl::StrictMode);
        if (title.isEmpty() || !address.isValid() || (address.scheme() != "https" && address.scheme() != "http"))
            continue;
        links.append({title, address});
    }
    return links;
}

MenuBarSettingsView::Services services(MenuBarSettings* settings, BatteryMonitor* monitor, AlertSettings* alerts,
                                       WideAwake* wideAwake) {
    MenuBarSettingsView::Services services;
    services.settings = settings;
    services.monitor = monitor;
    services.alerts = alerts;
    services.wideAwake = wideAwake;
    for (const AppLanguage& language : AppLanguage::allCases())
        services.languages.append({language.rawValue(), language.displayName()});
    services.initialLanguage = AppLanguage::current().rawValue();
    services.applyLanguage = [](const QString& raw) {
        if (auto language = AppLanguage::fromRawValue(raw)) AppLanguage::apply(*language);
    };
    auto loginItem = std::make_shared<LoginItem>();
    // A new item reads the autostart entry afresh, so a change made elsewhere shows.
    services.readLoginEnabled = [] { return LoginItem().enabled(); };
    services.setLoginEnabled = [loginItem](bool on) { return loginItem->setEnabled(on); };
    services.playChargeAnimation = [] { ChargeGlowPresenter::shared().present(std::nullopt, false); };
    services.reduceMotion = [] { return Platform::motionPreference().reduceMotion(); };
    services.relaunch = [] {
        MenuBarSettingsView::relaunch(QCoreApplication::applicationFilePath(), QCoreApplication::applicationPid(),
                                      [] { QCoreApplication::quit(); });
    };
    services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    services.version = WhatsNewController::currentVersion();
    services.build = QStringLiteral(KESTRIN_BUILD_NUMBER);
    services.supportAddress = QStringLiteral(KESTRIN_SUPPORT_ADDRESS).trimmed();
    services.makerLinks = parseMakerLinks(QStringLiteral(KESTRIN_MAKER_LINKS));
    return services;
}

MenuBarSettingsView* open(const std::function<MenuBarSettingsView::Services()>& make) {
    if (!gWindow) {
        if (make) {
            gWindow = new MenuBarSettingsView(make());
        } else {
            AppServices& app = AppServices::shared();
            gWindow = new MenuBarSettingsView(services(app.menuBar(), app.monitor(), app.alerts(), app.wideAwake()));
        }
        gWindow->setWindowFlag(Qt::Window);
    }
    if (gWindow->isVisible()) {
        gWindow->bringSettingsWindowToFront();
    } else {
        gWindow->show();
    }
    return gWindow;
}

MenuBarSettingsView* existing() {
    return gWindow;
}

}  // namespace SettingsWindow
