#pragma once

#include <QString>
#include <QStringList>

// What the program tells on standard error. Its own categories ("app.brightwell.…") keep their
// info and debug lines to themselves, so a user who starts it from a terminal sees only its
// warnings and the notices meant for them (no status area, a refusing host). The developer switch
// "--verboselog" turns the info lines on; QT_LOGGING_RULES sets any category and level either way
// (its rules come before these), as the debug lines of a category need.
namespace AppLogging {

inline const QString kVerboseSwitch = QStringLiteral("--verboselog");

// Sets the rules for this process's command line.
void useRules(const QStringList& arguments);

}  // namespace AppLogging
