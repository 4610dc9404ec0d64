/*
 * Builds and decodes the D-Bus messages for logind's inhibitor locks. request only creates the
 * Inhibit message; sending it is up to the caller, who passes the reply to descriptorIn. list
 * makes its own call and decodes the result with locksIn. Nothing is stored here, so holding a
 * lock means holding the returned descriptor.
 */
#include "platform/linux/logind_inhibitor.h"

#include "platform/linux/system_bus.h"

#include <QDBusArgument>

namespace LogindInhibitor {

QDBusMessage request(const QString& what, const QString& why, const QString& mode) {
    QDBusMessage message = QDBusMessage::createMethodCall(SystemBus::kLogindService, SystemBus::kLogindPath,
                                                          SystemBus::kLogindManager, QStringLiteral("Inhibit"));
    message.setArguments({what, kWho, why, mode});
    return message;
}

std::optional<QDBusUnixFileDescriptor> descriptorIn(const QDBusMessage& reply) {
    // "h" is the D-Bus type code for a Unix file descriptor. An error reply already fails the type
    // test.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("h")) return std::nullopt;
    const QVariantList arguments = reply.arguments();
    if (arguments.size() != 1 || !arguments.first().canConvert<QDBusUnixFileDescriptor>()) return std::nullopt;
    const auto descriptor = arguments.first().value<QDBusUnixFileDescriptor>();
    if (!descriptor.isValid()) return std::nullopt;
    // Copies of this object share one descriptor, which is closed with the last copy, so the
    // caller has to keep one for as long as the lock is wanted.
    return descriptor;
}

std::optional<QList<Lock>> locksIn(const QVariantList& reply) {
    if (reply.size() != 1 || reply.first().userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
    const auto rows = reply.first().value<QDBusArgument>();
    // An array of structures with four strings and two unsigned 32-bit numbers, the order in which
    // the loop streams them. An empty array is a valid answer and gives an empty list, not
    // nullopt.
    if (rows.currentSignature() != QLatin1String("a(ssssuu)")) return std::nullopt;
    QList<Lock> locks;
    rows.beginArray();
    while (!rows.atEnd()) {
        Lock lock;
        rows.beginStructure();
        rows >> lock.what >> lock.who >> lock.why >> lock.mode >> lock.uid >> lock.pid;
        rows.endStructure();
        locks.append(lock);
    }
    rows.endArray();
    return locks;
}

std::optional<QList<Lock>> list() {
    const auto reply = SystemBus::call(SystemBus::kLogindService, SystemBus::kLogindPath,
                                       SystemBus::kLogindManager, QStringLiteral("ListInhibitors"));
    if (!reply) return std::nullopt;
    return locksIn(*reply);
}

}  // namespace LogindInhibitor
