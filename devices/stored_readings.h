#pragma once

#include "devices/ios_device.h"
#include "platform/date.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The iOS readings kept across launches, under the settings key "devicesLastReadings": a data value
// holding a compact UTF-8 JSON array, one object per record, whose keys are the record's field
// names. Dates count seconds from 2001-01-01 00:00:00 UTC; an absent optional is left out, never
// written as null. "id", "name", "needsTrust" and "viaWiFi" are required when reading; the others
// may be missing or null.
namespace StoredReadings {

inline constexpr const char* kKey = "devicesLastReadings";
// A stored reading is restored while it is younger than this …
inline constexpr double kRestoreMaxAgeSeconds = 1800;
// … and not dated further ahead than this (saved under a clock that was wrong).
inline constexpr double kRestoreMaxAheadSeconds = 60;

// The records worth keeping, in order: a percent with its read time, and no placeholder of an
// untrusted device.
QList<IOSDevice> worthSaving(const QList<IOSDevice>& devices);
// The stored form; none when a real is not finite (nothing is then written).
std::optional<QByteArray> encode(const QList<IOSDevice>& devices);
// The records of a stored value; none for anything but a JSON array of well-formed records (one
// record missing a required key, or with a value of the wrong kind, spoils the whole value).
std::optional<QList<IOSDevice>> decode(const QByteArray& bytes);
// The records to hold again at launch, in order: read under 1800 s before `now`, and at most 60 s
// after it.
QList<IOSDevice> restorable(const QList<IOSDevice>& records, Date now);

}  // namespace StoredReadings
