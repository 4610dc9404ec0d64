#pragma once

#include <QList>
#include <QString>

#include <algorithm>

// The one order of names in every device list: texts compare by their Unicode scalar values after
// canonical composition (NFC), case-sensitive and the same in every locale. QString's own operator<
// compares UTF-16 units, which puts characters beyond the basic plane before U+E000–U+FFFF, and
// would tell "é" written as one character from "e" and a combining accent.
namespace TextOrder {

// Negative, zero or positive as `a` sorts before, with or after `b`.
int compare(const QString& a, const QString& b);
inline bool less(const QString& a, const QString& b) {
    return compare(a, b) < 0;
}

// Sorts records by `name`; records of equal names by `id`, so two devices both called "iPhone"
// keep one order from one publish to the next instead of swapping places.
template <typename Record>
void sortByName(QList<Record>& records) {
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        const int byName = compare(a.name, b.name);
        return byName != 0 ? byName < 0 : less(a.id, b.id);
    });
}

}  // namespace TextOrder
