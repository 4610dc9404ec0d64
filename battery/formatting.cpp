#include "battery/formatting.h"

#include "platform/defaults.h"
#include "platform/localization.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

QString formatNumber(double value, int decimals) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', std::max(0, decimals));
    // printf writes a minus for a negative value that rounds to zero ("-0.0"); so do we.
    if (std::signbit(value) && !std::isnan(value) && !text.startsWith(locale.negativeSign())) {
        text.prepend(locale.negativeSign());
    }
    return text;
}

QString formatDuration(std::optional<qint64> minutes) {
    if (!minutes || *minutes < 1) return localized("Calculating…");
    constexpr qint64 kMinutesPerHour = 60;
    if (*minutes < kMinutesPerHour) return localized("%lldm", {*minutes});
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

QString formatTemperature(std::optional<double> celsius, bool fahrenheit) {
    if (!celsius) return QString::fromUtf8("—");
    const double value = fahrenheit ? *celsius * 9.0 / 5.0 + 32.0 : *celsius;
    return formatNumber(value, 1) + (fahrenheit ? QString::fromUtf8(" °F") : QString::fromUtf8(" °C"));
}

QString formatTemperature(std::optional<double> celsius) {
    return formatTemperature(celsius, usesFahrenheit());
}
