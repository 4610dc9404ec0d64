/*
 * Feeds small documents to XmlPropertyList::parse and compares each result with an expected
 * PropertyValue, or with no value where the parser must refuse. A table covers the accepted kinds
 * and the malformed input; a second test covers the limits on size and nesting. Refusal is all or
 * nothing: one bad element leaves the whole document without a value.
 */
#include "platform/xml_property_list.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Puts the body inside the usual declaration, doctype and root. The line breaks around it also
// make the accepted cases show that white space beside a value is allowed.
QByteArray plist(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// Shortens the nested expectations in the table; the entries are moved on, not copied again.
PropertyValue dict(PropertyValue::Dictionary entries) {
    return PropertyValue::dictionary(std::move(entries));
}

// The integer cases sit on the edges of the number types. 18446744073709550376 is above the signed
// maximum 9223372036854775807 but fits in 64 unsigned bits, so it is kept as unsigned;
// 18446744073709551616 is 2 to the power of 64, one too many, and is refused.
TEST(XmlPropertyList, ReadsDictionariesTextsBooleansAndNumbersAndFailsClosedOnTheRest) {
    const struct {
        const char* name;
        QByteArray document;
        // No value means the document was refused, which is different from an empty dictionary:
        // that one is a valid result.
        std::optional<PropertyValue> value;
    } cases[] = {
        {"descriptor",
         plist("<dict><key>Label</key><string>a.b</string><key>MachServices</key>"
               "<dict><key>a.b</key><true/></dict><!-- a comment --><key>Off</key><false/></dict>"),
         dict({{"Label", PropertyValue::text("a.b")},
               {"MachServices", dict({{"a.b", PropertyValue::boolean(true)}})},
               {"Off", PropertyValue::boolean(false)}})},
        {"text at the top", plist("<string>x &amp; y</string>"), PropertyValue::text("x & y")},
        {"empty dictionary", plist("<dict/>"), dict({})},
        {"no declaration or doctype", "<plist><true/></plist>", PropertyValue::boolean(true)},
        {"integer", plist("<integer>1</integer>"), PropertyValue::signedInteger(1)},
        {"negative integer", plist("<integer> -42 </integer>"), PropertyValue::signedInteger(-42)},
        {"integer above the signed range", plist("<integer>18446744073709550376</integer>"),
         PropertyValue::unsignedInteger(18446744073709550376ULL)},
        {"integer beyond 64 bits", plist("<integer>18446744073709551616</integer>"), std::nullopt},
        {"fraction as integer", plist("<integer>1.5</integer>"), std::nullopt},
        {"empty integer", plist("<integer/>"), std::nullopt},
        {"real", plist("<real>-1</real>"), PropertyValue::real(-1)},
        {"real with exponent", plist("<real>2.5e3</real>"), PropertyValue::real(2500)},
        {"real that is text", plist("<real>x</real>"), std::nullopt},
        {"array", plist("<array><string>a</string></array>"), std::nullopt},
        {"value without key", plist("<dict><string>a</string></dict>"), std::nullopt},
        {"key without value", plist("<dict><key>a</key></dict>"), std::nullopt},
        {"repeated key", plist("<dict><key>a</key><true/><key>a</key><false/></dict>"), std::nullopt},
        {"text between elements", plist("<dict>x<key>a</key><true/></dict>"), std::nullopt},
        {"element inside text", plist("<string>a<b/></string>"), std::nullopt},
        {"content in a Boolean", plist("<true>yes</true>"), std::nullopt},
        {"two top values", plist("<true/><false/>"), std::nullopt},
        {"another root", "<dict><key>a</key><true/></dict>", std::nullopt},
        {"unclosed", "<plist><dict><key>a</key><true/>", std::nullopt},
        {"not XML", "bplist00\x01\x02", std::nullopt},
        {"empty", "", std::nullopt},
        {"entity declaration", "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>",
         std::nullopt},
        {"external entity",
         "<!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><plist><string>&e;</string></plist>",
         std::nullopt},
        {"undeclared entity", "<plist><string>&e;</string></plist>", std::nullopt},
    };
    // The case name is printed on failure, since the loop gives the same source line for every
    // case.
    for (const auto& c : cases) EXPECT_EQ(XmlPropertyList::parse(c.document), c.value) << c.name;
}

TEST(XmlPropertyList, RefusesOversizedAndDeeplyNestedDocuments) {
    // Spaces between elements are harmless in themselves, so only the size can cause the refusal.
    // The tags add 7 + 7 + 8 bytes, which puts the document 22 bytes over kMaxBytes.
    const QByteArray padding(XmlPropertyList::kMaxBytes, ' ');
    EXPECT_EQ(XmlPropertyList::parse("<plist><true/>" + padding + "</plist>"), std::nullopt);

    // Builds from the inside out: each pass wraps the previous text in one more dictionary, ending
    // with kMaxDepth dictionaries around a Boolean.
    QByteArray nested = "<true/>";
    for (int depth = 0; depth < XmlPropertyList::kMaxDepth; ++depth)
        nested = "<dict><key>k</key>" + nested + "</dict>";
    EXPECT_EQ(XmlPropertyList::parse("<plist>" + nested + "</plist>"), std::nullopt);
    // Strips the outermost dictionary: 18 characters of opening tag and key in front, 7 of closing
    // tag behind. A change to the wrapper text above must change both numbers.
    nested = nested.mid(18, nested.size() - 18 - 7);  // one level less
    // With kMaxDepth - 1 dictionaries the same document parses, so the pair of checks pins the
    // exact limit.
    EXPECT_NE(XmlPropertyList::parse("<plist>" + nested + "</plist>"), std::nullopt);
}

}  // namespace
