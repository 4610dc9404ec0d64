/*
 * Sends blocking method calls over the system bus and unpacks the replies into Qt values. Every
 * request goes through `call`, which turns each kind of failure into an empty optional; `property`
 * and `properties` build on it, and `upowerDevices` uses `call` for the list and `properties` for
 * each device. Replies are checked for their type before they are unpacked, and `numberIn` and
 * `booleanIn` then pick values from a property map without converting between kinds.
 */
#include "platform/linux/system_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace SystemBus {

std::optional<QVariantList> call(const QString& service, const QString& path, const QString& interface,
                                 const QString& method, const QVariantList& arguments) {
    // Qt keeps one system-bus connection per process and hands it out to every thread.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus.call(message, QDBus::Block, kCallTimeoutMilliseconds);
    // Qt delivers a timeout or an unknown service as an error message too, so this one test covers
    // them. A method that returns nothing gives an empty list, which is why callers test for that
    // separately.
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    return reply.arguments();
}

std::optional<QVariant> property(const QString& service, const QString& path, const QString& interface,
                                 const QString& name) {
    const auto reply = call(service, path, kPropertiesInterface, QStringLiteral("Get"), {interface, name});
    // Get wraps its result in a D-Bus variant, so a reply of another type is refused here.
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusVariant>()) return std::nullopt;
    return reply->first().value<QDBusVariant>().variant();
}

std::optional<QVariantMap> properties(const QString& service, const QString& path, const QString& interface) {
    const auto reply = call(service, path, kPropertiesInterface, QStringLiteral("GetAll"), {interface});
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusArgument>()) return std::nullopt;
    const auto argument = reply->first().value<QDBusArgument>();
    // Qt leaves containers like this one packed in a QDBusArgument. The cast reports no mismatch,
    // so the signature has to be checked before it.
    if (argument.currentSignature() != QLatin1String("a{sv}")) return std::nullopt;
    return qdbus_cast<QVariantMap>(argument);
}

std::optional<double> numberIn(const QVariantMap& map, const QString& key) {
    // A missing key gives an invalid value, which ends in the default branch like a text or a
    // Boolean does; "12" as text is not turned into a number.
    const QVariant value = map.value(key);
    switch (value.typeId()) {
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return value.toDouble();
        default:
            return std::nullopt;
    }
}

std::optional<bool> booleanIn(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

std::optional<QList<QVariantMap>> upowerDevices() {
    const auto reply = call(kUPowerService, kUPowerPath, kUPowerInterface, QStringLiteral("EnumerateDevices"));
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusArgument>()) return std::nullopt;
    const auto list = reply->first().value<QDBusArgument>();
    if (list.currentSignature() != QLatin1String("ao")) return std::nullopt;
    QList<QVariantMap> devices;
    for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(list)) {
        // Each device costs a call with its own timeout, so a daemon that stops answering midway
        // can hold the caller for several timeouts.
        if (auto device = properties(kUPowerService, path.path(), kUPowerDeviceInterface)) devices.append(*device);
    }
    // An empty list means the daemon answered without a usable device, unlike the empty optional
    // above.
    return devices;
}

}  // namespace SystemBus
