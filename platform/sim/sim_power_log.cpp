/*
 * Hands back the output of one fixed pmset command, run through the SystemCommands it was given,
 * and looks up a process id in a fixture file.
 */
#include "platform/sim/sim_power_log.h"

#include "platform/sim/sim_fixture.h"
#include "platform/system_commands.h"

std::optional<QByteArray> SimPowerLog::read(Date from, Date to) {
    Q_UNUSED(from);
    Q_UNUSED(to);
    return commands_.run(QStringLiteral("/usr/bin/pmset"), {QStringLiteral("-g"), QStringLiteral("log")},
                         kTimeLimitSeconds);
}

std::optional<qint64> SimPowerLog::ownProcessId() const {
    const auto apps = SimFixture::readObject(folder_, QStringLiteral("apps.json"));
    if (!apps) return std::nullopt;
    // A missing "self" becomes an empty object, for which integer() gives nothing.
    return SimFixture::integer(apps->value(QStringLiteral("self")).toObject().value(QStringLiteral("logPid")));
}
