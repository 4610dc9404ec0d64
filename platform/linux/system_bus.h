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

// The reply's arguments to one method call.
std::optional<QVariantList> call(const QString& service, const QString& path, const QString& interface,
                                 const QString& method, const QVariantList& arguments = {});
// One property through org.freedesktop.DBus.Properties.Get, unwrapped from its variant.
std::optional<QVariant> property(const QString& service, const QString& path, const QString& interface,
                                 const QString& name);
// All properties of an interface through org.freedesktop.DBus.Properties.GetAll.
std::optional<QVariantMap> properties(const QString& service, const QString& path, const QString& interface);

}  // namespace SystemBus
