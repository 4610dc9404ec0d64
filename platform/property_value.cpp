/*
 * Stores each property value in a variant whose active alternative is its kind. The factories
 * choose that alternative, and the readers give the value back only when asked for exactly that
 * kind, without converting. Equality compares kinds first, then content. Lists and dictionaries
 * sit behind shared pointers to const, so copying a value shares its nested tree instead of
 * duplicating it.
 */
#include "platform/property_value.h"

PropertyValue::PropertyValue() : storage_(qint64{0}) {}

PropertyValue PropertyValue::signedInteger(qint64 value) {
    return PropertyValue(Storage(value));
}
PropertyValue PropertyValue::unsignedInteger(quint64 value) {
    return PropertyValue(Storage(value));
}
PropertyValue PropertyValue::real(double value) {
    return PropertyValue(Storage(value));
}
PropertyValue PropertyValue::boolean(bool value) {
    return PropertyValue(Storage(value));
}
PropertyValue PropertyValue::text(const QString& value) {
    return PropertyValue(Storage(value));
}
PropertyValue PropertyValue::data(const QByteArray& value) {
    return PropertyValue(Storage(value));
}

PropertyValue PropertyValue::list(List value) {
    return PropertyValue(Storage(std::make_shared<const List>(std::move(value))));
}

PropertyValue PropertyValue::dictionary(Dictionary value) {
    return PropertyValue(Storage(std::make_shared<const Dictionary>(std::move(value))));
}

// The variant's index is the kind, so Kind must list its members in the order of Storage's
// alternatives: a bool sits at index 3, which is Boolean.
PropertyValue::Kind PropertyValue::kind() const {
    return static_cast<Kind>(storage_.index());
}

// An unsigned 5 gives nothing here, as signedness is part of the kind.
std::optional<qint64> PropertyValue::asSignedInteger() const {
    if (const auto* value = std::get_if<qint64>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<quint64> PropertyValue::asUnsignedInteger() const {
    if (const auto* value = std::get_if<quint64>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<double> PropertyValue::asReal() const {
    if (const auto* value = std::get_if<double>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<bool> PropertyValue::asBoolean() const {
    if (const auto* value = std::get_if<bool>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<QString> PropertyValue::asText() const {
    if (const auto* value = std::get_if<QString>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<QByteArray> PropertyValue::asData() const {
    if (const auto* value = std::get_if<QByteArray>(&storage_)) return *value;
    return std::nullopt;
}

// The pointer is borrowed: it lasts as long as some value still shares the list.
const PropertyValue::List* PropertyValue::asList() const {
    if (const auto* value = std::get_if<std::shared_ptr<const List>>(&storage_)) return value->get();
    return nullptr;
}

const PropertyValue::Dictionary* PropertyValue::asDictionary() const {
    if (const auto* value = std::get_if<std::shared_ptr<const Dictionary>>(&storage_)) return value->get();
    return nullptr;
}

bool PropertyValue::operator==(const PropertyValue& other) const {
    if (kind() != other.kind()) return false;
    // Comparing storage_ directly would compare the shared pointers' addresses, so equal lists
    // built separately would differ. The kinds already match, so the other side holds a list too.
    if (const List* mine = asList()) return *mine == *other.asList();
    if (const Dictionary* mine = asDictionary()) return *mine == *other.asDictionary();
    return storage_ == other.storage_;
}

const PropertyValue* findProperty(const PropertyDictionary& dictionary, const QString& key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}
