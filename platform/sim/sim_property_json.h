#pragma once

#include "platform/property_value.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// Property values written as JSON in the simulated machine's fixture files. JSON numbers are
// doubles, which cannot keep every 64-bit value nor tell an integer from a whole real, so:
//   whole number within ±2^53   → signed integer      3000
//   any other number            → real                29.5
//   {"int": "<decimal>"}        → signed integer      {"int": "-9007199254740993"}
//   {"uint64": "<decimal>"}     → unsigned integer    {"uint64": "18446744073709550116"}
//   {"real": <number>}          → real                {"real": 3000}
//   {"data": "<base64>"}        → data
//   true / false, "text", [...] → Boolean, text, list
//   any other object            → dictionary (null members are left out)
// A tagged object has exactly one member; a malformed tag gives nothing.
namespace SimPropertyJson {

std::optional<PropertyValue> toProperty(const QJsonValue& value);
// The object's members that convert; the others are left out.
PropertyDictionary toDictionary(const QJsonObject& object);

}  // namespace SimPropertyJson
