#pragma once

#include "platform/property_value.h"

#include <QByteArray>

#include <optional>

// Reads a property list in its XML form, as far as this program needs one: dictionaries, keys,
// texts, Booleans, integers (signed 64-bit, or unsigned above that range) and reals. Anything else
// fails closed: another element, a number that does not read as one, text outside a value, a
// repeated key, entity declarations or references, a document over kMaxBytes or nested deeper
// than kMaxDepth all give nothing. No external entity is ever resolved.
namespace XmlPropertyList {

inline constexpr qsizetype kMaxBytes = 64 * 1024;
inline constexpr int kMaxDepth = 32;

std::optional<PropertyValue> parse(const QByteArray& bytes);

}  // namespace XmlPropertyList
