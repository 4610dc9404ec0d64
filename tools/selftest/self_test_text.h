#pragma once

#include "platform/date.h"

#include <QString>
#include <QStringList>

#include <optional>

// The text forms of the self-test's details.
namespace SelfTestText {

// The shortest decimal that reads back as the same number, with ".0" for whole numbers
// (20.6, 11.206, -1.0; 1e-05 and 1e+16 outside the plain range).
QString shortest(double value);
// "Optional(85)" or "nil".
QString optional(std::optional<qint64> value);
QString optional(std::optional<double> value);
// "[a, b, c]".
QString list(const QStringList& items);
// "b \"quoted\"": the text in double quotes with the usual escapes.
QString quoted(QString text);
// ["a", "b \"quoted\""]: each text quoted.
QString quotedList(const QStringList& texts);
// "2026-12-16 08:19:24 +0000": the moment in UTC, to the second.
QString date(Date moment);
// "Optional(2026-12-16 08:19:24 +0000)" or "nil".
QString optional(std::optional<Date> moment);
// printf-style formatting in the C locale ("%.1f", "%d").
QString cFormat(const char* format, double value);
// A fresh UUID as 36 upper-case characters.
QString uuid();

}  // namespace SelfTestText
