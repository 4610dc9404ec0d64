/*
 * Pins a text order without locale rules: names are compared by Unicode scalar value once
 * composed, and sorting falls back to the id when two names compare equal.
 */
#include "devices/text_order.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(TextOrder, ComparesScalarValuesAfterCanonicalComposition) {
    struct Case {
        const char* name;
        QString a, b;
        int order;  // the sign of compare(a, b)
    } const cases[] = {
        {"equal", "iPhone", "iPhone", 0},
        {"composed and decomposed é", "Andr\u00E9", "Andre\u0301", 0},
        {"case-sensitive: upper case first", "Zed", "apple", -1},
        {"a prefix first", "Pod", "Pods", -1},
        {"beyond the basic plane after U+FF21", "\U0001D400", "\uFF21", 1},
        {"not localised: ä after z", "\u00E4", "z", 1},
        {"empty first", "", "a", -1},
    };
    for (const Case& c : cases) {
        const int order = TextOrder::compare(c.a, c.b);
        // The table fixes only the sign. U+1D400 is stored as surrogates starting at 0xD835, below
        // 0xFF21, so comparing UTF-16 units would give -1 instead of 1.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.name;
        EXPECT_EQ(TextOrder::compare(c.b, c.a), -order) << c.name;
    }
}

struct Named {
    QString id;
    QString name;
};

TEST(TextOrder, SortsByNameThenId) {
    // The composed and decomposed names are equal, so 0 precedes 3 by id although 3 comes first
    // here.
    QList<Named> records = {
        {"2", "iPhone"}, {"9", "AirPods"}, {"1", "iPhone"}, {"3", "Andre\u0301"}, {"0", "Andr\u00E9"}};
    TextOrder::sortByName(records);
    QStringList ids;
    for (const Named& record : records) ids << record.id;
    EXPECT_EQ(ids, (QStringList{"9", "0", "3", "1", "2"}));
}

}  // namespace
