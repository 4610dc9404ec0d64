/*
 * Stands in for the desktop's notification service by logging and counting requests and answering
 * status queries from a fixture file.
 */
#include "platform/sim/sim_desktop_notifications.h"

#include "platform/sim/sim_fixture.h"

#include <cstdio>

SimDesktopNotifications::SimDesktopNotifications(QString folder, QObject* parent)
    : DesktopNotifications(parent), folder_(std::move(folder)) {}

void SimDesktopNotifications::post(const NotificationCopy& copy) {
    posted_.append(copy);
    std::fprintf(stderr, "[qa] notification post: %s\n", copy.summary.toUtf8().constData());
}

void SimDesktopNotifications::remove() {
    ++removals_;
    std::fprintf(stderr, "[qa] notification remove\n");
}

NotificationStatus SimDesktopNotifications::fixtureStatus() const {
    const std::optional<QJsonObject> file = SimFixture::readObject(folder_, kFile);
    // A missing file, a missing key and a value that is not text all become an empty string, which
    // matches no case below. Matching is case-sensitive, so "Denied" reads as authorized.
    const QString status = file ? file->value("status").toString() : QString();
    if (status == QLatin1String("denied")) return NotificationStatus::Denied;
    if (status == QLatin1String("noService")) return NotificationStatus::NoService;
    if (status == QLatin1String("notDetermined")) return NotificationStatus::NotDetermined;
    return NotificationStatus::Authorized;
}

void SimDesktopNotifications::queryStatus() {
    // Read at the time of the query, so an edit made before the answer is delivered shows only in
    // the next query.
    const NotificationStatus status = fixtureStatus();
    // Answers come later, as the desktop's would.
    QMetaObject::invokeMethod(this, [this, status] { Q_EMIT statusAnswered(status); }, Qt::QueuedConnection);
}
