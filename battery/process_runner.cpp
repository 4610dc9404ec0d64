/*
 * Passes the command and its time limit unchanged to the runner that the current platform
 * supplies.
 */
#include "battery/process_runner.h"

#include "platform/platform.h"
#include "platform/system_commands.h"

std::optional<QByteArray> runProcess(const QString& executable, const QStringList& arguments,
                                     double timeLimitSeconds) {
    return Platform::systemCommands().run(executable, arguments, timeLimitSeconds);
}
