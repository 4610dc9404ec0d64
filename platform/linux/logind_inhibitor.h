#pragma once

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QString>

#include <optional>

// logind's inhibitor locks: a lock lives as long as some process keeps the descriptor logind hands
// out, so it ends with the process at the latest.
namespace LogindInhibitor {

inline const QString kWho = QStringLiteral("Brightwell");
inline const QString kBlock = QStringLiteral("block");

// The Inhibit call for a lock on `what` ("sleep", "idle", "handle-lid-switch", joined by ':'),
// held by Brightwell for `why`, in `mode` ("block" or "delay").
QDBusMessage request(const QString& what, const QString& why, const QString& mode = kBlock);
// The lock's descriptor in Inhibit's reply: exactly one valid descriptor, else nothing.
std::optional<QDBusUnixFileDescriptor> descriptorIn(const QDBusMessage& reply);

}  // namespace LogindInhibitor
