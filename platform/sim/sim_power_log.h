#pragma once

#include "platform/power_log.h"

class SystemCommands;

// The simulated machine's power log: the output of "/usr/bin/pmset -g log" from the fixture's
// canned commands ("commands.json"), whatever the moments asked for.
class SimPowerLog final : public PowerLog {
public:
    explicit SimPowerLog(SystemCommands& commands) : commands_(commands) {}

    std::optional<QByteArray> read(Date from, Date to) override;

private:
    SystemCommands& commands_;
};
