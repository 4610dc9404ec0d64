/*
 * Answers a backup status query by running one fixed command through the borrowed command runner.
 */
#include "platform/sim/sim_backup_status.h"

#include "platform/system_commands.h"

std::optional<QByteArray> SimBackupStatus::read() {
    return commands_.run(QStringLiteral("/usr/bin/tmutil"), {QStringLiteral("status"), QStringLiteral("-X")},
                         kTimeLimitSeconds);
}
