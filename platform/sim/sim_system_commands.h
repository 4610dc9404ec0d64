#pragma once

#include "platform/system_commands.h"

// Canned command outputs from "commands.json" in a fixture folder:
//   { "/usr/sbin/system_profiler SPPowerDataType -json": "profiler-power.json" }
// maps a command line (the executable and its arguments joined by single spaces) to a file in the
// folder whose bytes are the output. A command without an entry cannot run and gives nothing.
class SimSystemCommands final : public SystemCommands {
public:
    explicit SimSystemCommands(QString folder);
    std::optional<QByteArray> run(const QString& executable, const QStringList& arguments,
                                  double timeLimitSeconds) override;

private:
    QString folder_;
};
