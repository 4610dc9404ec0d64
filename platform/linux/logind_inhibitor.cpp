#include "platform/linux/logind_inhibitor.h"

#include "platform/linux/system_bus.h"

namespace LogindInhibitor {

QDBusMessage request(const QString& what, const QString& why, const QString& mode) {
    QDBusMessage message = QDBusMessage::createMethodCall(SystemBus::kLogindService, SystemBus::kLogindPath,
                                                          SystemBus::kLogindManager, QStringLiteral("Inhibit"));
    message.setArguments({what, kWho, why, mode});
    return message;
}

std::optional<QDBusUnixFileDescriptor> descriptorIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("h")) return std::nullopt;
    const QVariantList arguments = reply.arguments();
    if (arguments.size() != 1 || !arguments.first().canConvert<QDBusUnixFileDescriptor>()) return std::nullopt;
    const auto descriptor = arguments.first().value<QDBusUnixFileDescriptor>();
    if (!descriptor.isValid()) return std::nullopt;
    return descriptor;
}

}  // namespace LogindInhibitor
