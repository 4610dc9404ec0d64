#pragma once

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// logind's inhibitor locks: a lock lives as long as some process keeps the descriptor logind hands
// out, so it ends with the process at the latest.
namespace LogindInhibitor {

inline const QString kWho = QStringLiteral("Brightwell");
inline const QString kBlock = QStringLiteral("block");
inline const QString kDelay = QStringLiteral("delay");

// One lock as ListInhibitors lists it.
struct Lock {
    QString what;  // the kinds, joined by ':' ("sleep:handle-lid-switch")
    QString who;   // the holder's own name for itself
    QString why;
    QString mode;  // "block" or "delay"
    quint32 uid = 0;
    quint32 pid = 0;

    QStringList kinds() const { return what.split(QLatin1Char(':')); }
    bool operator==(const Lock&) const = default;
};

// The Inhibit call for a lock on `what` ("sleep", "idle", "handle-lid-switch", joined by ':'),
// held by Brightwell for `why`, in `mode` ("block" or "delay").
QDBusMessage request(const QString& what, const QString& why, const QString& mode = kBlock);
// The lock's descriptor in Inhibit's reply: exactly one valid descriptor, else nothing.
std::optional<QDBusUnixFileDescriptor> descriptorIn(const QDBusMessage& reply);
// The locks in ListInhibitors' reply; nothing when the reply has another shape.
std::optional<QList<Lock>> locksIn(const QVariantList& reply);
// The locks held now, asked of logind (a short blocking call); nothing without it.
std::optional<QList<Lock>> list();

}  // namespace LogindInhibitor
