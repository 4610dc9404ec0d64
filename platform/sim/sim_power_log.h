#pragma once

#include "platform/power_log.h"

#include <QString>

class SystemCommands;

// The simulated machine's power log: the output of "/usr/bin/pmset -g log" from the fixture's
// canned commands ("commands.json"), whatever the moments asked for. The program's own assertions
// are those of the process id "self" has in "apps.json" ("logPid").
class SimPowerLog final : public PowerLog {
public:
    SimPowerLog(SystemCommands& commands, QString folder) : commands_(commands), folder_(std::move(folder)) {}

    std::optional<QByteArray> read(Date from, Date to) override;
    std::optional<qint64> ownProcessId() const override;

private:
    SystemCommands& commands_;
    QString folder_;
};
