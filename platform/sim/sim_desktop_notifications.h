#pragma once

#include "platform/desktop_notifications.h"

#include <QList>
#include <QString>

// The simulated machine's notifications: posts and removals are recorded and printed on standard
// error ("[qa] notification post: <summary>", "[qa] notification remove"); the status comes from
// "notifications.json" in the fixture folder, `{ "status": "authorized" | "denied" | "noService" |
// "notDetermined" }` (no file or no known status: authorized).
class SimDesktopNotifications final : public DesktopNotifications {
    Q_OBJECT

public:
    static inline const QString kFile = QStringLiteral("notifications.json");

    explicit SimDesktopNotifications(QString folder, QObject* parent = nullptr);

    void post(const NotificationCopy& copy) override;
    void remove() override;
    void queryStatus() override;

    // The fixture's status as it reads now.
    NotificationStatus fixtureStatus() const;
    const QList<NotificationCopy>& posted() const { return posted_; }
    int removals() const { return removals_; }

private:
    QString folder_;
    QList<NotificationCopy> posted_;
    int removals_ = 0;
};
