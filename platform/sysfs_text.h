#pragma once

#include <QString>

#include <optional>

// Strict readers for the one-value text files of sysfs and procfs: a missing or unreadable file,
// or a malformed number, gives nothing.
namespace SysfsText {

std::optional<QString> readLine(const QString& path);  // first line, trimmed
// The same, setting `isMissing` when nothing is there to open (not when a read fails).
std::optional<QString> readLine(const QString& path, bool& isMissing);
std::optional<qint64> readInteger(const QString& path);
// A decimal integer from a value already read; nothing for an empty or malformed text.
std::optional<qint64> parseInteger(const std::optional<QString>& text);

}  // namespace SysfsText
