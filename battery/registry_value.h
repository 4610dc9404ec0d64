#pragma once

#include "platform/property_value.h"

#include <QString>
#include <QStringList>

#include <optional>

// The ways the battery reader takes a value out of a registry or power-source dictionary. A
// missing key, or a value of another kind, counts as absent.
//
// How the stored kinds map:
// - number: a signed integer as is; an unsigned one as its 64-bit pattern read as signed (the
//   registry keeps negative values that way, so a value above 2^63 - 1 becomes negative); a real
//   truncated toward zero when it is finite and fits 64 bits. Booleans are not numbers.
// - integer: a signed integer; an unsigned one up to 2^63 - 1; a real only when it is finite,
//   whole and fits 64 bits. Anything else (2.5, a huge unsigned value) is absent.
// - signed current: a number read as an unsigned 64-bit value and reinterpreted as two's
//   complement; a signed integer is already that pattern; a real is truncated like a number.
// - positive integer: an integer above 0.
namespace RegistryValue {

std::optional<qint64> number(const PropertyValue& value);
std::optional<qint64> integer(const PropertyValue& value);
std::optional<qint64> signedCurrent(const PropertyValue& value);

std::optional<qint64> number(const PropertyDictionary& dictionary, const QString& key);
std::optional<qint64> integer(const PropertyDictionary& dictionary, const QString& key);
// The first key of `keys` whose value is an integer.
std::optional<qint64> integer(const PropertyDictionary& dictionary, const QStringList& keys);
std::optional<qint64> positiveInteger(const PropertyDictionary& dictionary, const QString& key);
// The first key of `keys` whose value is a number, as a signed current.
std::optional<qint64> signedCurrent(const PropertyDictionary& dictionary, const QStringList& keys);
std::optional<bool> boolean(const PropertyDictionary& dictionary, const QString& key);
std::optional<QString> text(const PropertyDictionary& dictionary, const QString& key);
// The dictionary under `key`; nullptr when absent or of another kind.
const PropertyDictionary* dictionary(const PropertyDictionary& dictionary, const QString& key);

}  // namespace RegistryValue
