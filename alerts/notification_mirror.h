#pragma once

#include "alerts/sticky_alert.h"
#include "platform/desktop_notifications.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

// Copies the Mac's low-battery pill into the desktop's notifications, so the warning is still
// there when the user was away, and opens the panel when the copy is clicked. It posts only what
// the alert engine hands it; the engine decides when a copy is posted, replaced or removed. It
// also keeps whether the desktop shows our notifications, for the Power tab's notice. One
// process-wide instance, never freed; main thread only.
class NotificationMirror : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kCriticalSound = "message-new-instant";

    static NotificationMirror& shared();
    // Uses `notifications` (the platform's when none is given), which must outlive the mirror.
    explicit NotificationMirror(DesktopNotifications* notifications = nullptr, QObject* parent = nullptr);

    bool isActive() const { return active_; }
    // Not determined until the desktop's first answer.
    NotificationStatus status() const { return status_; }

    // Makes the mirror the receiver of clicks on the copy, then refreshes the status.
    void activate();
    // Asks the desktop for the status; `statusChanged` follows when it differs.
    void refresh();
    // Asks the desktop again whether it shows our notifications, then refreshes.
    void requestAuthorization();
    // Opens the desktop's notification settings; nothing where it has none we know of.
    void openSettings();
    // Whether the desktop has notification settings we know how to open (its settings program
    // installed).
    static bool hasSettingsPage();
    // Posts the pill's copy in place of any earlier one; a charging pill posts nothing.
    void post(const StickyAlert& pill);
    // Removes the posted copy, if any.
    void clear();

    // What a click on the copy does (the application opens its panel), run on the main loop.
    void setShowPanel(std::function<void()> showPanel) { showPanel_ = std::move(showPanel); }

    // The copy of a pill: "Low battery · N%" with the pill's title and detail as body and no
    // sound; "Battery critical · N%" with the detail as body and the theme's notification sound;
    // nothing for a charging pill.
    static std::optional<NotificationCopy> copyOf(const StickyAlert& pill);

Q_SIGNALS:
    void statusChanged(NotificationStatus status);

private:
    void setStatus(NotificationStatus status);
    void clicked();

    QPointer<DesktopNotifications> notifications_;
    bool active_ = false;
    NotificationStatus status_ = NotificationStatus::NotDetermined;
    std::function<void()> showPanel_;
};
