/*
 * Builds the settings window's services from live objects and build settings, and opens the one
 * window that uses them. open() makes the window on its first call, from the caller's factory or
 * else from services() on the container, and places it on the pointer's screen with placement().
 * Later calls reuse it through gWindow and ignore the factory. parseMakerLinks() turns a build
 * string into the links that services() hands over.
 */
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
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <memory>

namespace SettingsWindow {

namespace {

// A QPointer clears itself when the window is destroyed, so open() would then build a new one
// instead of touching a dead pointer.
QPointer<MenuBarSettingsView> gWindow;

// The footer's button was just clicked, so the pointer is on the panel's screen.
QScreen* panelScreen() {
    // screenAt() gives null when the pointer's position lies on no screen.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

QRect placement(const QRect& available, const QSize& size) {
    QRect frame(QPoint(0, 0), size);
    // The right and bottom limits come first, so the left and top ones win when the window is too
    // large. In an area spanning x 0 to 999, a window 1200 wide is centred at -100, pulled to -200
    // by the right limit, then set to 0.
    frame.moveCenter(available.center());
    frame.moveRight(std::min(frame.right(), available.right()));
    frame.moveBottom(std::min(frame.bottom(), available.bottom()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    return frame;
}

QList<MenuBarSettingsView::MakerLink> parseMakerLinks(const QString& text) {
    QList<MenuBarSettingsView::MakerLink> links;
    for (const QString& entry : text.split(';', Qt::SkipEmptyParts)) {
        const qsizetype bar = entry.indexOf('|');
        // A missing bar gives -1 and a bar in first place gives 0: neither leaves a name. A name
        // of blanks passes here and is caught after trimming.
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
        services.languages.append({language.rawValue(), language.pickerName()});
    services.initialLanguage = AppLanguage::current().rawValue();
    services.applyLanguage = [](const QString& raw) {
        if (auto language = AppLanguage::fromRawValue(raw)) AppLanguage::apply(*language);
    };
    // std::function copies its callable, so the setter holds the item through a shared pointer:
    // copies of the services act on one LoginItem, which lives as long as the last of them.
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
        // Set before the first show, because changing the flags of a visible widget hides it.
        gWindow->setWindowFlag(Qt::Window);
        // Left to itself the window manager puts a new window in a corner, far from the panel.
        // Later openings keep wherever the user moved it.
        if (QScreen* screen = panelScreen())
            gWindow->move(placement(screen->availableGeometry(), gWindow->size()).topLeft());
    }
    if (gWindow->isVisible()) {
        gWindow->bringSettingsWindowToFront();
    } else {
        gWindow->show();
    }
    return gWindow;
}

}  // namespace SettingsWindow
