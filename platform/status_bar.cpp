/*
 * Chooses how the status item reaches the desktop and works out the host's quirks from the
 * desktop's names. makeItem() checks the session bus first, then the tray, and passes the
 * session's traits on to a bus item only. The traits start out all false, and each name in the
 * list can only switch some on.
 */
#include "platform/linux/sni_item_adaptor.h"
#include "platform/linux/sni_status_item.h"
#include "platform/linux/tray_status_item.h"
#include "platform/process_end.h"
#include "platform/status_item.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringList>
#include <QSystemTrayIcon>

namespace {

class SessionStatusBar final : public StatusBar {
public:
    std::unique_ptr<StatusItem> makeItem(const QString& id, const QString& title) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The order matters: interface() is tested before it is used for the query.
        const bool watcherServes = bus.isConnected() && bus.interface() &&
                                   bus.interface()->isServiceRegistered(Sni::kWatcherService).value();
        // The tray is taken only without a watcher; with neither, the code goes on to the bus
        // item.
        if (!watcherServes && QSystemTrayIcon::isSystemTrayAvailable())
            return std::make_unique<TrayStatusItem>(title);
        // The item answers the host's calls on this connection, the menu's Quit among them.
        ProcessEnd::deliverBeforeTheEnd(bus);
        auto item = std::make_unique<SniStatusItem>(bus, id, title);
        item->setAnswersActivateAsCancelled(StatusHostTraits::session().needsUnansweredActivate);
        return item;
    }
};

}  // namespace

StatusHostTraits StatusHostTraits::forDesktop(const QString& currentDesktop) {
    static const QStringList kLabelDrawing{QStringLiteral("gnome"), QStringLiteral("unity"),
                                           QStringLiteral("budgie")};
    StatusHostTraits traits;
    for (const QString& name : currentDesktop.split(':', Qt::SkipEmptyParts)) {
        // Whole names are compared, so "GNOME-Flashback" alone sets nothing; in "ubuntu:GNOME" the
        // second name sets all three traits.
        const QString desktop = name.trimmed().toLower();
        // "Budgie:GNOME", "ubuntu:GNOME", "GNOME-Flashback:GNOME" and "GNOME-Classic:GNOME" count.
        if (kLabelDrawing.contains(desktop)) traits.drawsLabel = true;
        if (desktop == QStringLiteral("gnome")) traits.needsUnansweredActivate = traits.menuTakesLeftClick = true;
    }
    return traits;
}

StatusHostTraits StatusHostTraits::session() {
    // An unset variable reads as empty text, which leaves every trait false.
    return forDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

StatusBar& StatusBar::system() {
    static SessionStatusBar bar;
    return bar;
}
