#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Runs `executable` (an absolute path) with `arguments` as they are, without a shell, and returns
// its complete standard output, or nothing when it cannot be launched or does not finish within
// `timeLimitSeconds`. Standard error goes to the null device; standard input and the environment
// are inherited; the exit status is not examined. Blocks the calling thread.
//
// On a time-out the child is asked to terminate, given one more second, then killed and reaped,
// so no child outlives the call.
std::optional<QByteArray> runChildProcess(const QString& executable, const QStringList& arguments,
                                          double timeLimitSeconds);
