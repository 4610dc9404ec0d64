#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// One value of a property dictionary as the battery controller's registry entry and the
// power-source descriptions give them: signed and unsigned 64-bit integers, reals, Booleans,
// texts, data, lists and dictionaries. Readers ask for the kind they expect; a value of another
// kind counts as absent.
class PropertyValue {
public:
    enum class Kind { SignedInteger, UnsignedInteger, Real, Boolean, Text, Data, List, Dictionary };
    using List = std::vector<PropertyValue>;
    using Dictionary = std::map<QString, PropertyValue>;

    PropertyValue();  // the signed integer 0
    static PropertyValue signedInteger(qint64 value);
    static PropertyValue unsignedInteger(quint64 value);
    static PropertyValue real(double value);
    static PropertyValue boolean(bool value);
    static PropertyValue text(const QString& value);
    static PropertyValue data(const QByteArray& value);
    static PropertyValue list(List value);
    static PropertyValue dictionary(Dictionary value);

    Kind kind() const;

    std::optional<qint64> asSignedInteger() const;     // only a SignedInteger
    std::optional<quint64> asUnsignedInteger() const;  // only an UnsignedInteger
    std::optional<double> asReal() const;              // only a Real
    std::optional<bool> asBoolean() const;
    std::optional<QString> asText() const;
    std::optional<QByteArray> asData() const;
    const List* asList() const;              // nullptr for another kind
    const Dictionary* asDictionary() const;  // nullptr for another kind

    bool operator==(const PropertyValue& other) const;

private:
    using Storage = std::variant<qint64, quint64, double, bool, QString, QByteArray,
                                 std::shared_ptr<const List>, std::shared_ptr<const Dictionary>>;
    explicit PropertyValue(Storage storage) : storage_(std::move(storage)) {}
    Storage storage_;
};

using PropertyDictionary = PropertyValue::Dictionary;

// The value under `key`, or nullptr.
const PropertyValue* findProperty(const PropertyDictionary& dictionary, const QString& key);
