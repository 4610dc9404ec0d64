/*
 * Picks the simulated or the freedesktop backend on the first call and hands out that same object
 * from then on, whatever backend() would answer later.
 */
#include "platform/desktop_notifications.h"

#include "platform/linux/freedesktop_notifications.h"
#include "platform/platform.h"
#include "platform/sim/sim_desktop_notifications.h"

#include <QDBusConnection>

namespace Platform {

DesktopNotifications& desktopNotifications() {
    static DesktopNotifications* const notifications =
        backend() == Backend::Sim
            ? static_cast<DesktopNotifications*>(new SimDesktopNotifications(simFolder()))
            : new FreedesktopNotifications(QDBusConnection::sessionBus(), FreedesktopNotifications::defaultStateFile());
    return *notifications;
}

}  // namespace Platform
