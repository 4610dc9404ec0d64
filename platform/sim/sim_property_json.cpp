/*
 * Converts fixture JSON to property values by recursion. toProperty() picks the conversion by JSON
 * type and offers an object to fromTag() first; an object that is no tag goes to toDictionary(),
 * which calls toProperty() for its members. Tags carry what plain JSON cannot: integers beyond
 * 2^53, a real with a whole value, and bytes.
 */
#include "platform/sim/sim_property_json.h"

#include "platform/sim/sim_fixture.h"

#include <QJsonArray>

#include <cmath>

namespace SimPropertyJson {

namespace {

constexpr double kLargestExactDouble = 9007199254740992.0;  // 2^53

// JSON does not tell 80 from 80.0, so both give the integer 80, while 80.5 gives a real. A whole
// number beyond 2^53 stays a real, as its digits may not be exact.
std::optional<PropertyValue> fromNumber(double number) {
    if (!std::isfinite(number)) return std::nullopt;
    if (std::floor(number) == number && std::fabs(number) <= kLargestExactDouble) {
        return PropertyValue::signedInteger(static_cast<qint64>(number));
    }
    return PropertyValue::real(number);
}

// The value of a one-member tag object; nothing when the object is no tag (`isTag` false) or the
// tag is malformed (`isTag` true).
std::optional<PropertyValue> fromTag(const QJsonObject& object, bool& isTag) {
    isTag = false;
    if (object.size() != 1) return std::nullopt;
    const QString tag = object.begin().key();
    const QJsonValue inner = object.begin().value();
    if (tag == "int") {
        isTag = true;
        // The whole object is passed, because integer() looks for the tag itself. It wants a
        // string, so {"int": 5} is malformed and gives nothing.
        if (auto number = SimFixture::integer(object)) return PropertyValue::signedInteger(*number);
        return std::nullopt;
    }
    if (tag == "uint64") {
        isTag = true;
        if (auto number = SimFixture::unsignedInteger(object)) return PropertyValue::unsignedInteger(*number);
        return std::nullopt;
    }
    if (tag == "real") {
        isTag = true;
        if (inner.isDouble() && std::isfinite(inner.toDouble())) return PropertyValue::real(inner.toDouble());
        return std::nullopt;
    }
    if (tag == "data") {
        isTag = true;
        if (!inner.isString()) return std::nullopt;
        // Decoding is strict: one illegal character fails the value instead of being skipped.
        const auto decoded = QByteArray::fromBase64Encoding(inner.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        return PropertyValue::data(*decoded);
    }
    return std::nullopt;
}

}  // namespace

std::optional<PropertyValue> toProperty(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Bool:
            return PropertyValue::boolean(value.toBool());
        case QJsonValue::Double:
            return fromNumber(value.toDouble());
        case QJsonValue::String:
            return PropertyValue::text(value.toString());
        case QJsonValue::Array: {
            PropertyValue::List items;
            for (const QJsonValue& item : value.toArray()) {
                // An item that cannot be converted is dropped and later ones move up: [1, null, 3]
                // gives a list of 1 and 3.
                if (auto converted = toProperty(item)) items.push_back(*converted);
            }
            return PropertyValue::list(std::move(items));
        }
        case QJsonValue::Object: {
            bool isTag = false;
            auto tagged = fromTag(value.toObject(), isTag);
            // A malformed tag gives nothing rather than a dictionary, so a dictionary whose only
            // member is named "int" cannot be written in a fixture.
            if (isTag) return tagged;
            return PropertyValue::dictionary(toDictionary(value.toObject()));
        }
        default:
            return std::nullopt;
    }
}

PropertyDictionary toDictionary(const QJsonObject& object) {
    PropertyDictionary dictionary;
    for (auto member = object.begin(); member != object.end(); ++member) {
        // A member that cannot be converted, such as a null, is left out, so its key looks absent.
        if (auto converted = toProperty(member.value())) dictionary.emplace(member.key(), *converted);
    }
    return dictionary;
}

}  // namespace SimPropertyJson
