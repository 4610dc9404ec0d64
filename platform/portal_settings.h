#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>

// The desktop settings portal (org.freedesktop.portal.Settings): where its values are read and
// followed.
namespace PortalSettings {

inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The plain value: the portal's Read wraps it in one variant more than its change signal does.
QVariant unwrapped(QVariant value);

// Connects the portal's change signal on `bus` to `receiver`'s `slot`, which takes the group, the
// key and the value (QString, QString, QDBusVariant). Answers whether it is connected.
bool connectChanges(QDBusConnection bus, QObject* receiver, const char* slot);

}  // namespace PortalSettings
