/*
 * Orders two texts by composing each and comparing their code points one by one, so a prefix sorts
 * first; identical strings skip that work.
 */
#include "devices/text_order.h"

namespace TextOrder {

int compare(const QString& a, const QString& b) {
    if (a == b) return 0;
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    const auto order =
        std::lexicographical_compare_three_way(left.cbegin(), left.cend(), right.cbegin(), right.cend());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace TextOrder
