#include "platform/linux/sni_item_adaptor.h"
#include "platform/linux/sni_status_item.h"
#include "platform/linux/tray_status_item.h"
#include "platform/status_item.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>

namespace {

class SessionStatusBar final : public StatusBar {
public:
    std::unique_ptr<StatusItem> makeItem(const QString& id, const QString& title) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const bool watcherServes = bus.isConnected() && bus.interface() &&
                                   bus.interface()->isServiceRegistered(Sni::kWatcherService).value();
        if (!watcherServes && QSystemTrayIcon::isSystemTrayAvailable())
            return std::make_unique<TrayStatusItem>(title);
        return std::make_unique<SniStatusItem>(bus, id, title);
    }
};

}  // namespace

StatusBar& StatusBar::system() {
    static SessionStatusBar bar;
    return bar;
}
