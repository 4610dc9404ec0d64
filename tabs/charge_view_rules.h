#pragma once

#include "platform/desktop_notifications.h"
#include "settings/smart_alert.h"
#include "ui/panel_control_rules.h"

#include <QString>

#include <optional>

class AlertSettings;

// The Power tab's rules apart from its widgets: what the sliders show and write, which blocks a
// setting opens, the dimming of the alert card, the notifications-off notice and the test card.
namespace ChargeViewRules {

// The alert card while the master switch is off, and how long a change of it takes when animated.
constexpr double kDimmedOpacity = 0.4;
constexpr int kDimmingMilliseconds = 200;

// 1 when the alerts are on, 0.4 when off.
double cardOpacity(bool alertsEnabled);

// The rows of the alert card, in their order.
enum class Row { chargeProtect, lowPredictive, heat, sleepDrain, capacityWarning, deviceLow, fullyCharged };
// Whether the row's block (its slider and options) shows: while its switch's setting is on.
// "Fully charged" has none.
bool showsBlock(Row row, const AlertSettings& alerts);

// A percent slider writes its value truncated toward zero.
qint64 percentFromSlider(double value);
// "80%"; the sleep-drain amount "−15%" with the minus sign.
QString percentText(qint64 percent);
QString drainText(qint64 percent);

// The heat slider: in °C 40…55 by 1, in °F 104…131 by 2.
constexpr qint64 kLowestHeatC = 40;
constexpr qint64 kHighestHeatC = 55;
struct HeatScale {
    SliderRange range;
    double step = 1;
};
HeatScale heatScale(bool fahrenheit);
// What the slider shows for a stored threshold: °C as is, °F as °C × 9/5 + 32.
double heatSliderValue(qint64 thresholdC, bool fahrenheit);
// What a slider value stores: whole °C, rounded halves away from zero, within 40…55.
qint64 heatThresholdFromSlider(double value, bool fahrenheit);
// "45°C", or "113°F" (the °F figure rounded halves away from zero).
QString heatText(qint64 thresholdC, bool fahrenheit);
// A temperature in whole degrees of the user's unit, as the heat alert writes it: "43°C", "109°F".
QString wholeDegreesText(double celsius, bool fahrenheit);

// The notice under the notifications option: what it says, and whether it offers the desktop's
// notification settings.
struct NotificationNotice {
    QString text;
    bool showsSettingsLink = false;

    bool operator==(const NotificationNotice&) const = default;
};
// While the option is on and the desktop shows none of our notifications: refused by its
// notification service ("Notifications are off for Brightwell.", with the settings link where the
// desktop has a settings page for them), or no notification service at all (which no settings
// page turns on: no link). Nothing otherwise.
std::optional<NotificationNotice> notificationNotice(bool optionOn, NotificationStatus status,
                                                     bool hasSettingsPage);

// The card the test button sends for the charge target: "85% — you’re set".
SmartAlert testAlert(qint64 chargeTarget);

}  // namespace ChargeViewRules
