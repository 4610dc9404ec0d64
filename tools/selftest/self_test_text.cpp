#include "tools/selftest/self_test_text.h"

#include <QUuid>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>

#include <locale.h>

namespace SelfTestText {

namespace {
constexpr double kSmallestPlain = 1e-4;
constexpr double kLargestPlain = 9007199254740992.0;  // 2^53
}  // namespace

QString shortest(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= kSmallestPlain && magnitude < kLargestPlain);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    if (plain && !text.contains('.')) text += ".0";
    return text;
}

QString optional(std::optional<qint64> value) {
    return value ? QString("Optional(%1)").arg(*value) : QString("nil");
}

QString optional(std::optional<double> value) {
    return value ? QString("Optional(%1)").arg(shortest(*value)) : QString("nil");
}

QString list(const QStringList& items) {
    return "[" + items.join(", ") + "]";
}

QString cFormat(const char* format, double value) {
    // The C library's own printf (Qt's rounds ties differently), in the C locale for this thread
    // only, whatever locale the process runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(cLocale);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    uselocale(previous);
    return QString::fromUtf8(buffer);
}

QString uuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace SelfTestText
