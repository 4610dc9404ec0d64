#pragma once

#include "alerts/sticky_alert.h"

#include <QObject>

// Mirrors the low-battery alerts into the desktop's notifications. One process-wide instance,
// never freed. The desktop notifications are not posted yet: activating only records it, and a
// posted or removed copy is written to the alerts log.
class NotificationMirror : public QObject {
    Q_OBJECT

public:
    static NotificationMirror& shared();
    using QObject::QObject;

    bool isActive() const { return active_; }

    // Makes the mirror the receiver of the desktop's notification answers and refreshes its status.
    void activate();
    // Posts the pill's copy, replacing any earlier one.
    void post(const StickyAlert& pill);
    // Removes the posted copy, if any.
    void clear();

private:
    bool active_ = false;
};
