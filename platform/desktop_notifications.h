#pragma once

#include <QObject>
#include <QString>

// Whether the desktop shows this program's notifications, as far as it has told us: not yet
// known, refused by the service that shows them, shown, or nothing that could show them (no
// notification service runs on the desktop).
enum class NotificationStatus { NotDetermined, Denied, Authorized, NoService };

// One notification as the program hands it over: plain texts, and how it may sound.
struct NotificationCopy {
    QString summary;
    QString body;        // plain text; a backend whose server reads markup escapes it
    bool silent = false;  // asks the server to play no sound
    QString soundName;    // a sound theme's sound; empty leaves the choice to the server

    bool operator==(const NotificationCopy&) const = default;
};

// The desktop's notifications, shaped as the low-battery copy uses them: one copy under a fixed
// identity (a new post replaces the old one), its removal, the status, and a click on the copy.
// Main thread only; every call returns at once and answers arrive later through the signals.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows `copy` in place of any copy shown before.
    virtual void post(const NotificationCopy& copy) = 0;
    // Takes the copy away; nothing when none is shown.
    virtual void remove() = 0;
    // Asks whether notifications can be shown; the answer comes through `statusAnswered`.
    virtual void queryStatus() = 0;

Q_SIGNALS:
    void statusAnswered(NotificationStatus status);
    // The user clicked the copy.
    void clicked();
};

namespace Platform {

// The process's notifications (linux: the freedesktop notification service on the session bus;
// sim: noted on standard error). Built on first use on the main thread, never freed.
DesktopNotifications& desktopNotifications();

}  // namespace Platform
