/*
 * Lets std::to_chars find the shortest digits that read back exactly, and chooses between fixed
 * and scientific form by magnitude.
 */
#include "platform/decimal_text.h"

#include <charconv>
#include <cmath>

namespace {
constexpr double kSmallestPlain = 1e-4;
constexpr double kLargestPlain = 9007199254740992.0;  // 2^53

// Real stays float or double up to to_chars, which picks digits for that type; only the range
// check widens.
template <class Real>
QString shortestText(Real value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    const double magnitude = std::fabs(static_cast<double>(value));
    const bool plain = magnitude == 0 || (magnitude >= kSmallestPlain && magnitude < kLargestPlain);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    // Whole numbers come without a point: 400 gives "400", then "400.0".
    if (plain && !text.contains('.')) text += ".0";
    return text;
}

}  // namespace

QString shortestDecimal(double value) {
    return shortestText(value);
}

QString shortestFloatDecimal(float value) {
    return shortestText(value);
}
