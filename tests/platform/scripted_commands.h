#pragma once

#include "platform/system_commands.h"

#include <QStringList>

// Answers every command with the bytes the test set, noting the command lines and time limits.
class ScriptedCommands final : public SystemCommands {
public:
    std::optional<QByteArray> output;
    QStringList commandLines;
    double timeLimitSeconds = 0;

    std::optional<QByteArray> run(const QString& executable, const QStringList& arguments, double limit) override {
        commandLines << (QStringList{executable} + arguments).join(' ');
        timeLimitSeconds = limit;
        return output;
    }
};
