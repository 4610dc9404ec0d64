#pragma once

#include "platform/property_value.h"

#include <QStringList>

#include <ostream>
#include "test_paths.h"

// Helpers shared by the linux backend tests.

// Readable failure messages for property dictionaries: each value shows its kind, so a signed
// 5000 and an unsigned 5000 do not look alike.
inline QString describeProperty(const PropertyValue& value);

inline QString describeProperties(const PropertyDictionary& dictionary) {
    QStringList entries;
    for (const auto& [key, value] : dictionary) entries.append('"' + key + "\": " + describeProperty(value));
    return '{' + entries.join(", ") + '}';
}

inline QString describeProperty(const PropertyValue& value) {
    switch (value.kind()) {
        case PropertyValue::Kind::SignedInteger:
            return "int " + QString::number(*value.asSignedInteger());
        case PropertyValue::Kind::UnsignedInteger: {
            // A signed current travels as its two's complement; show both readings.
            const quint64 unsignedValue = *value.asUnsignedInteger();
            const auto signedValue = static_cast<qint64>(unsignedValue);
            QString text = "uint " + QString::number(unsignedValue);
            if (signedValue < 0) text += " (" + QString::number(signedValue) + ")";
            return text;
        }
        case PropertyValue::Kind::Real:
            return "real " + QString::number(*value.asReal());
        case PropertyValue::Kind::Boolean:
            return *value.asBoolean() ? "true" : "false";
        case PropertyValue::Kind::Text:
            return '"' + *value.asText() + '"';
        case PropertyValue::Kind::Data:
            return "data " + QString::fromLatin1(value.asData()->toHex());
        case PropertyValue::Kind::List: {
            QStringList items;
            for (const PropertyValue& item : *value.asList()) items.append(describeProperty(item));
            return '[' + items.join(", ") + ']';
        }
        case PropertyValue::Kind::Dictionary:
            return describeProperties(*value.asDictionary());
    }
    return {};
}

inline void PrintTo(const PropertyDictionary& dictionary, std::ostream* out) {
    *out << describeProperties(dictionary).toStdString();
}

inline void PrintTo(const PropertyValue& value, std::ostream* out) {
    *out << describeProperty(value).toStdString();
}

// The unsigned two's complement in which the registry carries a signed current.
inline PropertyValue registryCurrent(qint64 milliamps) {
    return PropertyValue::unsignedInteger(static_cast<quint64>(milliamps));
}

inline QString sysfsTree(const char* name) {
    return testpaths::fixtures() + "/sysfs/" + QLatin1String(name);
}
