/*
 * Forwards each command to runChildProcess() and returns its result unchanged, keeping no state
 * between runs.
 */
#include "platform/system_commands.h"

#include "platform/child_process.h"

std::optional<QByteArray> ChildProcessCommands::run(const QString& executable, const QStringList& arguments,
                                                    double timeLimitSeconds) {
    return runChildProcess(executable, arguments, timeLimitSeconds);
}
