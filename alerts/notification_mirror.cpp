#include "alerts/notification_mirror.h"

#include "platform/outside_text.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcMirror, "app.brightwell.alerts")
}

NotificationMirror& NotificationMirror::shared() {
    static NotificationMirror* mirror = new NotificationMirror;
    return *mirror;
}

void NotificationMirror::activate() {
    active_ = true;
}

void NotificationMirror::post(const StickyAlert& pill) {
    qCInfo(lcMirror).noquote() << "notification copy" << StickyAlert::toneName(pill.tone) << pill.percent
                               << "%:" << OutsideText::oneLine(pill.title);
}

void NotificationMirror::clear() {
    qCInfo(lcMirror) << "notification copy removed";
}
