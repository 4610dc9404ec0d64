/*
 * Converts loosely typed registry values to integers, flags, text or nested dictionaries, with an
 * empty result for whatever does not fit. The single-value overloads try the stored kinds in turn,
 * and the dictionary overloads look up a key and hand its value on. Those that take several keys
 * go past a value that will not convert, so an unusable first key does not hide a usable later
 * one.
 */
#include "battery/registry_value.h"

#include <bit>
#include <cmath>
#include <limits>

namespace RegistryValue {

namespace {

// Reals at or beyond ±2^63 do not fit a 64-bit integer.
constexpr double kInt64Bound = 9223372036854775808.0;

// This has to come before a cast to qint64, because converting a NaN or out-of-range double to an
// integer is undefined behaviour in C++.
bool fitsInt64(double value) {
    return std::isfinite(value) && value > -kInt64Bound && value < kInt64Bound;
}

}  // namespace

std::optional<qint64> number(const PropertyValue& value) {
    if (auto signedValue = value.asSignedInteger()) return signedValue;
    // The bits stay and only the type changes: 2^64 - 500 comes out as -500.
    if (auto unsignedValue = value.asUnsignedInteger()) return std::bit_cast<qint64>(*unsignedValue);
    if (auto real = value.asReal()) {
        // The fraction goes toward zero, so 2.9 gives 2 and -2.9 gives -2.
        const double truncated = std::trunc(*real);
        if (fitsInt64(truncated)) return static_cast<qint64>(truncated);
    }
    return std::nullopt;
}

std::optional<qint64> integer(const PropertyValue& value) {
    if (auto signedValue = value.asSignedInteger()) return signedValue;
    if (auto unsignedValue = value.asUnsignedInteger()) {
        if (*unsignedValue <= static_cast<quint64>(std::numeric_limits<qint64>::max())) {
            return static_cast<qint64>(*unsignedValue);
        }
        return std::nullopt;
    }
    if (auto real = value.asReal()) {
        // Nothing is rounded here: 80.0 gives 80, while 80.5 falls through and counts as absent.
        if (fitsInt64(*real) && std::trunc(*real) == *real) return static_cast<qint64>(*real);
    }
    return std::nullopt;
}

std::optional<qint64> signedCurrent(const PropertyValue& value) {
    // The gauge stores a negative current as its unsigned 64-bit pattern; `number` already reads
    // that pattern as two's complement.
    return number(value);
}

std::optional<qint64> number(const PropertyDictionary& dictionary, const QString& key) {
    const PropertyValue* value = findProperty(dictionary, key);
    return value ? number(*value) : std::nullopt;
}

std::optional<qint64> integer(const PropertyDictionary& dictionary, const QString& key) {
    const PropertyValue* value = findProperty(dictionary, key);
    return value ? integer(*value) : std::nullopt;
}

std::optional<qint64> integer(const PropertyDictionary& dictionary, const QStringList& keys) {
    for (const QString& key : keys) {
        if (auto found = integer(dictionary, key)) return found;
    }
    return std::nullopt;
}

std::optional<qint64> positiveInteger(const PropertyDictionary& dictionary, const QString& key) {
    auto found = integer(dictionary, key);
    // A stored zero or negative value reads the same as a missing key.
    if (found && *found > 0) return found;
    return std::nullopt;
}

std::optional<qint64> signedCurrent(const PropertyDictionary& dictionary, const QStringList& keys) {
    for (const QString& key : keys) {
        const PropertyValue* value = findProperty(dictionary, key);
        if (!value) continue;
        if (auto current = signedCurrent(*value)) return current;
    }
    return std::nullopt;
}

std::optional<bool> boolean(const PropertyDictionary& dictionary, const QString& key) {
    const PropertyValue* value = findProperty(dictionary, key);
    return value ? value->asBoolean() : std::nullopt;
}

std::optional<QString> text(const PropertyDictionary& dictionary, const QString& key) {
    const PropertyValue* value = findProperty(dictionary, key);
    return value ? value->asText() : std::nullopt;
}

const PropertyDictionary* dictionary(const PropertyDictionary& dictionary, const QString& key) {
    const PropertyValue* value = findProperty(dictionary, key);
    return value ? value->asDictionary() : nullptr;
}

}  // namespace RegistryValue
