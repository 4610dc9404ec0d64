/*
 * Turns low and critical pills into desktop notifications and passes the desktop's answers on.
 * `refresh` only sends the question; the answer comes back by signal to `setStatus`, so `status()`
 * can lag behind it. Clicks are connected from construction but do nothing until `activate` has
 * run and a panel callback is set.
 */
#include "alerts/notification_mirror.h"

#include "platform/localization.h"
#include "platform/settings_link.h"

NotificationMirror& NotificationMirror::shared() {
    static NotificationMirror* mirror = new NotificationMirror;
    return *mirror;
}

NotificationMirror::NotificationMirror(DesktopNotifications* notifications, QObject* parent)
    : QObject(parent), notifications_(notifications ? notifications : &Platform::desktopNotifications()) {
    connect(notifications_, &DesktopNotifications::statusAnswered, this, &NotificationMirror::setStatus);
    connect(notifications_, &DesktopNotifications::clicked, this, &NotificationMirror::clicked);
}

void NotificationMirror::activate() {
    active_ = true;
    refresh();
}

void NotificationMirror::refresh() {
    // The QPointer turns null if the notifications object is destroyed, and the request is then
    // dropped.
    if (notifications_) notifications_->queryStatus();
}

// The desktop has no permission to ask for: asking again is reading the status afresh, which also
// notices a notification server that started since.
void NotificationMirror::requestAuthorization() {
    refresh();
}

void NotificationMirror::openSettings() {
    if (const std::optional<SettingsLink> link = Platform::notificationSettingsLink())
        Platform::openSettingsLink(*link);
}

bool NotificationMirror::hasSettingsPage() {
    return Platform::notificationSettingsLink().has_value();
}

std::optional<NotificationCopy> NotificationMirror::copyOf(const StickyAlert& pill) {
    switch (pill.tone) {
        case StickyAlert::Tone::low: {
            NotificationCopy copy;
            // The doubled percent sign prints one, so 15 reads "Low battery · 15%".
            copy.summary = localized("Low battery · %lld%%", {pill.percent});
            // The desktop's notifications have no subtitle: the pill's title leads the body.
            copy.body = pill.detail.isEmpty() ? pill.title : pill.title + '\n' + pill.detail;
            copy.silent = true;
            return copy;
        }
        case StickyAlert::Tone::critical: {
            NotificationCopy copy;
            copy.summary = localized("Battery critical · %lld%%", {pill.percent});
            copy.body = pill.detail;
            copy.soundName = QString::fromLatin1(kCriticalSound);
            return copy;
        }
        case StickyAlert::Tone::charging:
            break;
    }
    // A charging pill has no copy, so `post` sends nothing and an earlier notification stays until
    // `clear`.
    return std::nullopt;
}

void NotificationMirror::post(const StickyAlert& pill) {
    const std::optional<NotificationCopy> copy = copyOf(pill);
    if (copy && notifications_) notifications_->post(*copy);
}

void NotificationMirror::clear() {
    if (notifications_) notifications_->remove();
}

void NotificationMirror::setStatus(NotificationStatus status) {
    // A refresh may bring the same answer again; only a difference is announced.
    if (status == status_) return;
    status_ = status;
    Q_EMIT statusChanged(status);
}

void NotificationMirror::clicked() {
    if (!active_ || !showPanel_) return;
    // Queued, so the callback runs from the event loop after the notification's signal has
    // returned, not inside it.
    QMetaObject::invokeMethod(this, showPanel_, Qt::QueuedConnection);
}
