#include "platform/linux/system_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace

namespace SystemBus {

std::optional<QVariantList> call(const QString& service, const QString& path, const QString& interface,
                                 const QString& method, const QVariantList& arguments) {
    // Qt keeps one system-bus connection per process and hands it out to every thread.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus.call(message, QDBus::Block, kCallTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    return reply.arguments();
}

std::optional<QVariant> property(const QString& service, const QString& path, const QString& interface,
                                 const QString& name) {
    const auto reply = call(service, path, kPropertiesInterface, QStringLiteral("Get"), {interface, name});
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusVariant>()) return std::nullopt;
    return reply->first().value<QDBusVariant>().variant();
}

std::optional<QVariantMap> properties(const QString& service, const QString& path, const QString& interface) {
    const auto reply = call(service, path, kPropertiesInterface, QStringLiteral("GetAll"), {interface});
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusArgument>()) return std::nullopt;
    const auto argument = reply->first().value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{sv}")) return std::nullopt;
    return qdbus_cast<QVariantMap>(argument);
}

}  // namespace SystemBus
