#pragma once

#include "ui/battery_widget_view.h"
#include "widget/battery_provider.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The desktop widget program's command line: the cards, and the developer modes that print a
// timeline or draw one card (offscreen, without the session bus, writing nothing but their output).
namespace WidgetProgram {

// "small" or "medium"; none for another word.
std::optional<WidgetFamily> familyNamed(const QString& word);
QString familyWord(WidgetFamily family);

// One entry as a compact JSON line: "date" (whole seconds since 1970), "family", "snapshot"
// (whether the file was read) and "mac" (its absent optionals left out, or null).
QByteArray timelineLine(const BatteryEntry& entry);

// The language of the first of `wanted` (as the system lists them, "de-DE", "zh-Hans-CN") that has
// a table, trying each code and then its shorter forms; empty (the English forms) for none.
QString tableLanguage(const QStringList& wanted, const QStringList& available);

// Runs the program with `arguments` (without the program's name); the exit status.
int run(int argc, char** argv);

}  // namespace WidgetProgram
