/*
 * Replays stored output instead of starting a process, so the time limit has nothing to bound.
 */
#include "platform/sim/sim_system_commands.h"

#include "platform/sim/sim_fixture.h"

SimSystemCommands::SimSystemCommands(QString folder) : folder_(std::move(folder)) {}

std::optional<QByteArray> SimSystemCommands::run(const QString& executable, const QStringList& arguments,
                                                 double timeLimitSeconds) {
    Q_UNUSED(timeLimitSeconds);
    const auto table = SimFixture::readObject(folder_, "commands.json");
    if (!table) return std::nullopt;
    // Arguments are joined without quoting, so the single argument "a b" and the two arguments "a"
    // and "b" share one key.
    const QString commandLine = (QStringList{executable} + arguments).join(' ');
    const QJsonValue file = table->value(commandLine);
    if (!file.isString()) return std::nullopt;
    return SimFixture::readBytes(folder_, file.toString());
}
