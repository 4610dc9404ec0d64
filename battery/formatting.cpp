/*
 * Turns battery readings into display text. Numbers take the locale's symbols in `formatNumber`,
 * durations and percents go through the translated formats, and the temperature overloads end in
 * the one that converts the unit. Missing values become a dash, except in durations, which show
 * the calculating text.
 */
#include "battery/formatting.h"

#include "platform/defaults.h"
#include "platform/localization.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

QString formatNumber(double value, int decimals) {
    // printf's digits (the exact binary value, rounded half to even), in the locale's symbols.
    // QLocale's own rounding differs from printf on ties, so it only lends its separator and sign.
    constexpr int kMostDecimals = 30;
    // Large enough for any double: the largest has 309 digits before the point, and sign, point
    // and 30 decimals bring that to 341 characters.
    char buffer[512];
    // An exact tie goes to the even digit: 0.125 with 2 decimals gives 0.12. A negative count of
    // decimals is treated as 0.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      std::clamp(decimals, 0, kMostDecimals));
    if (result.ec != std::errc()) return QString::number(value);
    const QString digits = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    // Infinity and NaN keep their plain spelling, since they hold no digits to localize.
    if (!std::isfinite(value)) return digits;
    const QLocale locale;
    QString text;
    text.reserve(digits.size() + 2);
    for (const QChar c : digits) {
        if (c == '.') {
            text += locale.decimalPoint();
        } else if (c == '-') {
            text += locale.negativeSign();
        } else {
            text += c;
        }
    }
    return text;
}

QString formatDuration(std::optional<qint64> minutes) {
    if (!minutes || *minutes < 1) return localized("Calculating…");
    constexpr qint64 kMinutesPerHour = 60;
    if (*minutes < kMinutesPerHour) return localized("%lldm", {*minutes});
    // 135 minutes give 2 hours and a rest of 15; 120 leave no rest and show the hours alone.
    const qint64 hours = *minutes / kMinutesPerHour;
    const qint64 rest = *minutes % kMinutesPerHour;
    if (rest == 0) return localized("%lldh", {hours});
    return localized("%lldh %lldm", {hours, rest});
}

bool usesFahrenheit(const Defaults& defaults) {
    return defaults.text("tempUnit") == QString("fahrenheit");
}

bool usesFahrenheit() {
    return usesFahrenheit(Defaults::standard());
}

QString formatTemperature(double celsius, int decimals, bool fahrenheit) {
    const double value = fahrenheit ? celsius * 9.0 / 5.0 + 32.0 : celsius;
    const QString unit = fahrenheit ? QString::fromUtf8("°F") : QString::fromUtf8("°C");
    return formatNumber(value, decimals) + QChar(QChar::Nbsp) + unit;
}

QString unknownValueText() {
    return QString::fromUtf8("—");
}

QString formatPercent(std::optional<qint64> percent) {
    return percent ? localized("%lld%%", {*percent}) : unknownValueText();
}

QString formatCount(std::optional<qint64> count) {
    return count ? QString::number(*count) : unknownValueText();
}

QString formatTemperature(std::optional<double> celsius, bool fahrenheit) {
    if (!celsius) return unknownValueText();
    return formatTemperature(*celsius, 1, fahrenheit);
}

QString formatTemperature(std::optional<double> celsius) {
    // The unit setting is looked up on every call, so a changed setting shows the next time a text
    // is formatted.
    return formatTemperature(celsius, usesFahrenheit());
}
