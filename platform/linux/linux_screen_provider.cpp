/*
 * Reports Qt's screens as plain `ScreenInfo` values and emits `changed` when one is added,
 * removed, resized or made primary. Nothing is cached: each query reads Qt's current state, so a
 * listener asks again after the signal.
 */
#include "platform/linux/linux_screen_provider.h"

#include "platform/window_hints.h"

#include <QGuiApplication>
#include <QScreen>

LinuxScreenProvider::LinuxScreenProvider(QObject* parent) : ScreenProvider(parent) {
    // Without a QGuiApplication there is nothing to connect to, and the queries below return empty
    // results.
    if (!qGuiApp) return;
    // Screens that already exist are not announced by `screenAdded`, so they are followed here.
    for (QScreen* screen : QGuiApplication::screens()) follow(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        follow(screen);
        Q_EMIT changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenProvider::changed);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenProvider::changed);
}

// Needs no counterpart for removal, as Qt drops these connections when the screen object is
// destroyed.
void LinuxScreenProvider::follow(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &ScreenProvider::changed);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenProvider::changed);
}

ScreenInfo LinuxScreenProvider::describe(const QScreen& screen) {
    ScreenInfo info;
    info.id = screen.name();
    info.frame = QRectF(screen.geometry());
    info.availableFrame = QRectF(screen.availableGeometry());
    return info;
}

QList<ScreenInfo> LinuxScreenProvider::screens() const {
    QList<ScreenInfo> list;
    if (!qGuiApp) return list;
    for (const QScreen* screen : QGuiApplication::screens()) list.append(describe(*screen));
    return list;
}

std::optional<ScreenInfo> LinuxScreenProvider::primary() const {
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen) return std::nullopt;
    return describe(*screen);
}

bool LinuxScreenProvider::compositorRunning() const {
    return WindowHints::compositorRunning();
}
