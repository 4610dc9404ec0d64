#pragma once

#include <QObject>

// Mirrors the low-battery alerts into the desktop's notifications. One process-wide instance,
// never freed. The notifications come with the alerts work; for now activating only records it.
class NotificationMirror : public QObject {
    Q_OBJECT

public:
    static NotificationMirror& shared();
    using QObject::QObject;

    bool isActive() const { return active_; }

    // Makes the mirror the receiver of the desktop's notification answers and refreshes its status.
    void activate();

private:
    bool active_ = false;
};
