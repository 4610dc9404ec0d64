/*
 * Keeps the last known active state of two screen savers and calls the display asleep when either
 * is active. The constructor subscribes to each one's signal and then asks for its current state,
 * so a change between the two steps is not lost. Answers and signals write to the same map, which
 * isAsleep() reads without a bus call.
 */
#include "platform/linux/linux_display_sleep.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

// Each screen saver's name, which is also its interface, and its object.
struct ScreenSaver {
    QString name;
    QString path;
};
const ScreenSaver kScreenSavers[] = {
    {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver")},
    {QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver")}};
constexpr int kAskTimeoutMilliseconds = 2000;

}  // namespace

LinuxDisplaySleep::LinuxDisplaySleep(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    for (const ScreenSaver& saver : kScreenSavers) {
        const QString screenSaver = saver.name;
        // The empty path accepts the signal from whichever object of the service sends it.
        bus_.connect(screenSaver, QString(), screenSaver, QStringLiteral("ActiveChanged"), this,
                     SLOT(onActiveChanged(bool, QDBusMessage)));
        // Never starts a screen saver that is not running: none counts as awake.
        QDBusMessage ask =
            QDBusMessage::createMethodCall(screenSaver, saver.path, screenSaver, QStringLiteral("GetActive"));
        ask.setAutoStartService(false);
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask, kAskTimeoutMilliseconds), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, screenSaver](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<bool> reply = *call;
            // A signal that came first is newer than this answer.
            if (reply.isValid() && !activeByInterface_.contains(screenSaver))
                activeByInterface_.insert(screenSaver, reply.value());
        });
    }
}

bool LinuxDisplaySleep::isAsleep() {
    // A saver that has not answered has no entry, so an empty map means awake.
    for (const bool active : std::as_const(activeByInterface_)) {
        if (active) return true;
    }
    return false;
}

void LinuxDisplaySleep::onActiveChanged(bool active, const QDBusMessage& message) {
    // The interface has the same name as the service, so this replaces the entry that the first
    // answer may have made.
    activeByInterface_.insert(message.interface(), active);
}
