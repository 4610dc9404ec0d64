#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

// The desktop settings portal (org.freedesktop.portal.Settings): where its values are read and
// followed.
namespace PortalSettings {

inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The plain value: the portal's Read wraps it in one variant more than its change signal does.
QVariant unwrapped(QVariant value);

}  // namespace PortalSettings

// A few of the portal's settings, followed for as long as this lives: each is read at once and
// again whenever the portal appears on the bus (one that starts after this program, as an
// autostart that wins the race at login, or one restarted), and each change the portal announces
// is passed on. Announcements come in bursts (a tool flapping a setting): a key's last value is
// passed on once the burst has settled, so a follower repaints once for it.
class PortalSettingsWatch : public QObject {
    Q_OBJECT

public:
    struct Key {
        QString group;
        QString key;
    };

    // How long announcements must stop before the last value of each key is passed on, and the
    // longest a steady stream of them can hold one back.
    static constexpr int kSettleMs = 100;
    static constexpr int kLongestHoldMs = 1000;

    PortalSettingsWatch(QDBusConnection bus, QList<Key> keys, QObject* parent = nullptr);

Q_SIGNALS:
    // One of the keys' values, plain (`PortalSettings::unwrapped`), as read or as announced.
    void valueChanged(const QString& group, const QString& key, const QVariant& value);

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    bool watches(const QString& group, const QString& key) const;
    void readAll();
    void passOnAnnounced();

    QDBusConnection bus_;
    QList<Key> keys_;
    // The last value announced for each key not yet passed on, in arrival order.
    QList<std::pair<Key, QVariant>> announced_;
    QTimer settle_;
    QTimer hold_;
};
