#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Short, blocking calls to daemons on the system bus. No bus, no daemon, an error reply or a
// daemon that does not answer within the timeout all give nothing, so callers fall back at once
// (or after the timeout at worst) instead of hanging a refresh.
namespace SystemBus {

constexpr int kCallTimeoutMilliseconds = 2000;

// The system services' names the backends talk to.
inline const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
inline const QString kUPowerService = QStringLiteral("org.freedesktop.UPower");
inline const QString kUPowerPath = QStringLiteral("/org/freedesktop/UPower");
inline const QString kUPowerInterface = QStringLiteral("org.freedesktop.UPower");
inline const QString kUPowerDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
inline const QString kLogindService = QStringLiteral("org.freedesktop.login1");
inline const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
inline const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
inline const QString kLogindSession = QStringLiteral("org.freedesktop.login1.Session");

// The reply's arguments to one method call.
std::optional<QVariantList> call(const QString& service, const QString& path, const QString& interface,
                                 const QString& method, const QVariantList& arguments = {});
// One property through org.freedesktop.DBus.Properties.Get, unwrapped from its variant.
std::optional<QVariant> property(const QString& service, const QString& path, const QString& interface,
                                 const QString& name);
// All properties of an interface through org.freedesktop.DBus.Properties.GetAll.
std::optional<QVariantMap> properties(const QString& service, const QString& path, const QString& interface);

// A property's value as a real when it is a D-Bus integer or real; nothing for other kinds.
std::optional<double> numberIn(const QVariantMap& map, const QString& key);
// A property's value when it is a D-Bus Boolean.
std::optional<bool> booleanIn(const QVariantMap& map, const QString& key);

// The org.freedesktop.UPower.Device properties of every device UPower enumerates, in its order (a
// device whose properties cannot be had is left out); nothing when the daemon does not answer.
std::optional<QList<QVariantMap>> upowerDevices();

}  // namespace SystemBus
