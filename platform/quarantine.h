#pragma once

#include "platform/date.h"

#include <QString>

#include <optional>

// How many names a damaged file may try before it is left where it is.
constexpr int kQuarantineNameAttempts = 100;

// Moves a file that cannot be decoded aside, beside itself: its name without extension, ".corrupt-",
// the ISO 8601 time with every ':' replaced by '-', and ".json" ("history.json" becomes
// "history.corrupt-2026-03-01T09-15-00Z.json"). When that name is taken (two damaged files in one
// second), "-2", "-3" … is added before ".json"; an existing file is never replaced.
// Returns the new path, or nothing when the file could not be moved. A caller must then leave the
// file where it is and not write over it, or the damaged data would be lost.
std::optional<QString> quarantineCorruptFile(const QString& path, Date now = Date::now());

// Writes `bytes` (the unreadable part of a file that is about to be rewritten) into a new file
// named as `quarantineCorruptFile` would name `path`'s set-aside copy; an existing file is never
// replaced. Returns the new path, or nothing when it could not be written whole.
std::optional<QString> setAsideCorruptCopy(const QString& path, const QByteArray& bytes, Date now = Date::now());
