#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The system commands the program runs for data (the profiler, process lists, power logs).
class SystemCommands {
public:
    virtual ~SystemCommands() = default;
    // The command's standard output, or nothing when it cannot run or exceeds the limit.
    virtual std::optional<QByteArray> run(const QString& executable, const QStringList& arguments,
                                          double timeLimitSeconds) = 0;
};

// Runs real child processes.
class ChildProcessCommands final : public SystemCommands {
public:
    std::optional<QByteArray> run(const QString& executable, const QStringList& arguments,
                                  double timeLimitSeconds) override;
};
