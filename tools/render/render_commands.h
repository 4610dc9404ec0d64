#pragma once

#include <QStringList>

// The render modes of the command line.
namespace RenderCommands {

// When any word begins with "--render", records whether "--light" is present; then runs the first
// render command present whose required words follow it (the command ends the process). Returns
// when no command runs.
void dispatch(const QStringList& commandLine);

}  // namespace RenderCommands
