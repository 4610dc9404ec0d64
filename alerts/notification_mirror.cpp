#include "alerts/notification_mirror.h"

NotificationMirror& NotificationMirror::shared() {
    static NotificationMirror* mirror = new NotificationMirror;
    return *mirror;
}

void NotificationMirror::activate() {
    active_ = true;
}
