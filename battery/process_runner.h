#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Runs one system command with a time limit and returns its standard output, or nothing when it
// cannot be launched or the limit passes (the child is then terminated). The caller waits.
// On the simulated platform the commands answer with the fixture's canned outputs.
std::optional<QByteArray> runProcess(const QString& executable, const QStringList& arguments,
                                     double timeLimitSeconds);
