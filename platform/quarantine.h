#pragma once

#include "platform/date.h"

#include <QString>

// Moves a file that cannot be decoded aside, beside itself: its name without extension, ".corrupt-",
// the ISO 8601 time with every ':' replaced by '-', and ".json". A failed rename is ignored.
// Returns the new path.
QString quarantineCorruptFile(const QString& path, Date now = Date::now());
