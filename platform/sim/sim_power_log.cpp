#include "platform/sim/sim_power_log.h"

#include "platform/system_commands.h"

std::optional<QByteArray> SimPowerLog::read(Date from, Date to) {
    Q_UNUSED(from);
    Q_UNUSED(to);
    return commands_.run(QStringLiteral("/usr/bin/pmset"), {QStringLiteral("-g"), QStringLiteral("log")},
                         kTimeLimitSeconds);
}
