#include "platform/xml_property_list.h"

#include <QXmlStreamReader>

namespace {

using Token = QXmlStreamReader::TokenType;

// The next token that carries structure: whitespace, comments and processing instructions are
// passed over; anything that could smuggle content in (text between elements, entities, a DTD
// that declares any) ends the read as invalid.
Token nextSignificant(QXmlStreamReader& reader) {
    for (;;) {
        const Token token = reader.readNext();
        switch (token) {
            case Token::Comment:
            case Token::ProcessingInstruction:
                continue;
            case Token::Characters:
                if (reader.isWhitespace()) continue;
                return Token::Invalid;
            case Token::DTD:
                if (!reader.entityDeclarations().isEmpty() || !reader.notationDeclarations().isEmpty())
                    return Token::Invalid;
                continue;
            case Token::EntityReference:
                return Token::Invalid;
            default:
                return token;
        }
    }
}

std::optional<PropertyValue> readValue(QXmlStreamReader& reader, int depth);

// Reads a dictionary whose start tag was just read, through its end tag.
std::optional<PropertyValue> readDictionary(QXmlStreamReader& reader, int depth) {
    PropertyValue::Dictionary entries;
    for (;;) {
        const Token token = nextSignificant(reader);
        if (token == Token::EndElement) return PropertyValue::dictionary(std::move(entries));
        if (token != Token::StartElement || reader.name() != u"key") return std::nullopt;
        const QString key = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (reader.hasError() || entries.count(key) != 0) return std::nullopt;
        if (nextSignificant(reader) != Token::StartElement) return std::nullopt;
        auto value = readValue(reader, depth + 1);
        if (!value) return std::nullopt;
        entries.emplace(key, std::move(*value));
    }
}

// An integer element's decimal text. Values above the signed range that still fit 64 bits are
// unsigned.
std::optional<PropertyValue> integerValue(const QString& text) {
    const QString digits = text.trimmed();
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (ok) return PropertyValue::signedInteger(value);
    if (digits.startsWith(u'-')) return std::nullopt;
    const quint64 large = digits.toULongLong(&ok);
    if (ok) return PropertyValue::unsignedInteger(large);
    return std::nullopt;
}

std::optional<PropertyValue> realValue(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return PropertyValue::real(value);
}

// Reads the value whose start tag was just read, through its end tag.
std::optional<PropertyValue> readValue(QXmlStreamReader& reader, int depth) {
    if (depth > XmlPropertyList::kMaxDepth) return std::nullopt;
    const QString name = reader.name().toString();
    if (name == u"dict") return readDictionary(reader, depth);
    if (name != u"string" && name != u"true" && name != u"false" && name != u"integer" && name != u"real")
        return std::nullopt;
    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader.hasError()) return std::nullopt;
    if (name == u"string") return PropertyValue::text(text);
    if (name == u"integer") return integerValue(text);
    if (name == u"real") return realValue(text);
    if (!text.isEmpty()) return std::nullopt;
    return PropertyValue::boolean(name == u"true");
}

}  // namespace

namespace XmlPropertyList {

std::optional<PropertyValue> parse(const QByteArray& bytes) {
    if (bytes.size() > kMaxBytes) return std::nullopt;
    QXmlStreamReader reader(bytes);
    if (nextSignificant(reader) != Token::StartDocument) return std::nullopt;
    if (nextSignificant(reader) != Token::StartElement || reader.name() != u"plist") return std::nullopt;
    if (nextSignificant(reader) != Token::StartElement) return std::nullopt;
    auto value = readValue(reader, 1);
    if (!value) return std::nullopt;
    if (nextSignificant(reader) != Token::EndElement) return std::nullopt;  // </plist>
    if (nextSignificant(reader) != Token::EndDocument || reader.hasError()) return std::nullopt;
    return value;
}

}  // namespace XmlPropertyList
