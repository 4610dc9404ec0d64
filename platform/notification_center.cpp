/*
 * Broadcasts each post as a Qt signal from one process-wide object, made at its first use.
 */
#include "platform/notification_center.h"

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;  // lives for the whole run
    return *center;
}

void NotificationCenter::post(const QString& name, const QVariant& object) {
    Q_EMIT posted(name, object);
}
