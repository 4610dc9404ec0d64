/*
 * Converts between the alert settings as stored and what the Power tab's controls show. The
 * functions keep no state: a control passes in a setting or a slider position and gets back a
 * text, a number or a filled card. Heat thresholds are stored in whole °C whatever the unit shown,
 * so °F appears only on the way out, in heatSliderValue and the texts, and is converted back in
 * heatThresholdFromSlider.
 */
#include "tabs/charge_view_rules.h"

#include "battery/rounding.h"
#include "platform/localization.h"
#include "settings/alert_settings.h"

#include <algorithm>
#include <cmath>

namespace ChargeViewRules {

namespace {
// Written with decimals because 9 / 5 in integers would be 1.
constexpr double kFahrenheitPerCelsius = 9.0 / 5.0;
constexpr double kFahrenheitAtZeroCelsius = 32;
constexpr double kFahrenheitStep = 2;
constexpr double kCelsiusStep = 1;
// These are kLowestHeatC and kHighestHeatC in °F (40 × 9/5 + 32 = 104, 55 × 9/5 + 32 = 131) and
// must change together with them.
constexpr double kLowestHeatF = 104;
constexpr double kHighestHeatF = 131;
}  // namespace

double cardOpacity(bool alertsEnabled) {
    return alertsEnabled ? 1.0 : kDimmedOpacity;
}

bool showsBlock(Row row, const AlertSettings& alerts) {
    switch (row) {
        case Row::chargeProtect:
            return alerts.chargeProtect();
        case Row::lowPredictive:
            return alerts.lowPredictive();
        case Row::heat:
            return alerts.heat();
        case Row::sleepDrain:
            return alerts.sleepDrain();
        case Row::capacityWarning:
            return alerts.capacityWarning();
        case Row::deviceLow:
            return alerts.deviceLow();
        case Row::fullyCharged:
            return false;
    }
    // Reached only by a value that is none of the enumerators.
    return false;
}

qint64 percentFromSlider(double value) {
    // Converting NaN or an infinity to an integer is undefined in C++, so both become 0 first.
    // Otherwise 79.9 gives 79.
    if (!std::isfinite(value)) return 0;
    return static_cast<qint64>(std::trunc(value));
}

QString percentText(qint64 percent) {
    return localized("%lld%%", {percent});
}

// The minus sign belongs to the text, so the amount is passed as a positive number.
QString drainText(qint64 percent) {
    return localized("−%lld%%", {percent});
}

HeatScale heatScale(bool fahrenheit) {
    if (fahrenheit) return {{kLowestHeatF, kHighestHeatF}, kFahrenheitStep};
    return {{static_cast<double>(kLowestHeatC), static_cast<double>(kHighestHeatC)}, kCelsiusStep};
}

double heatSliderValue(qint64 thresholdC, bool fahrenheit) {
    const double celsius = static_cast<double>(thresholdC);
    return fahrenheit ? celsius * kFahrenheitPerCelsius + kFahrenheitAtZeroCelsius : celsius;
}

// A 2°F step is about 1.1°C, so a position need not survive the round trip: 106°F is 41.1°C, is
// stored as 41 and shows again as 105.8°F. Clamping comes after rounding, so 140°F (60°C) is
// stored as 55.
qint64 heatThresholdFromSlider(double value, bool fahrenheit) {
    const double celsius = fahrenheit ? (value - kFahrenheitAtZeroCelsius) / kFahrenheitPerCelsius : value;
    return std::clamp(roundHalfAwayFromZero(celsius), kLowestHeatC, kHighestHeatC);
}

QString wholeDegreesText(double celsius, bool fahrenheit) {
    if (fahrenheit)
        return localized("%lld°F",
                         {roundHalfAwayFromZero(celsius * kFahrenheitPerCelsius + kFahrenheitAtZeroCelsius)});
    return localized("%lld°C", {roundHalfAwayFromZero(celsius)});
}

QString heatText(qint64 thresholdC, bool fahrenheit) {
    return wholeDegreesText(static_cast<double>(thresholdC), fahrenheit);
}

std::optional<NotificationNotice> notificationNotice(bool optionOn, NotificationStatus status,
                                                     bool hasSettingsPage) {
    // With the option off the status does not matter.
    if (!optionOn) return std::nullopt;
    switch (status) {
        case NotificationStatus::Denied:
            return NotificationNotice{localized("Notifications are off for Brightwell."), hasSettingsPage};
        case NotificationStatus::NoService:
            return NotificationNotice{localized("No notification service is running on this desktop."),
                                      false};
        case NotificationStatus::NotDetermined:
        case NotificationStatus::Authorized:
            break;
    }
    return std::nullopt;
}

SmartAlert testAlert(qint64 chargeTarget) {
    SmartAlert card;
    card.kind = AlertKind::chargeProtect;
    card.percent = chargeTarget;
    card.charging = true;
    card.title = localized("%lld%% — you’re set", {chargeTarget});
    card.detail = localized("Unplug now to protect your battery’s long-term health.");
    card.sticky = false;
    return card;
}

}  // namespace ChargeViewRules
