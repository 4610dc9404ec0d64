#pragma once

#include "settings/charge_animation_style.h"
#include "settings/menu_bar_settings.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class AlertSettings;

// The settings window's rules as plain functions of values, shared by its panes and their tests.
namespace SettingsRules {

// --- Menu bar ---
// The hint beside "Metrics": smart mode first, then two chosen, then the invitation.
QString metricsHint(bool smart, qsizetype chosenCount);

struct TileState {
    bool isOn = false;
    bool isLocked = false;  // not shown while the label already shows its two metrics
    bool operator==(const TileState&) const = default;
};
TileState tileState(const QList<MenuBarSettings::Metric>& chosen, MenuBarSettings::Metric metric);

// "Colors the status icon red at or below your low-battery alert level (20%)."
QString lowColorDetail(qint64 lowThreshold);

// --- Wide Awake ---
inline constexpr double kHotLower = 40;
inline constexpr double kHotUpper = 55;
inline constexpr double kHotStep = 1;
inline constexpr double kFloorLower = 5;
inline constexpr double kFloorUpper = 50;
inline constexpr double kFloorStep = 5;

// "45.0 °C", or "113.0 °F" from the same stored Celsius value.
QString hotLabel(qint64 cutoffC, bool fahrenheit);
// "15%".
QString floorLabel(qint64 floorPercent);
// Where a slider shows a stored value: the value itself, or the nearest end when outside.
double sliderPosition(qint64 stored, double lower, double upper);
// The value a slider position stores: snapped onto the step grid from `lower`, inside the range.
qint64 sliderValue(double position, double lower, double upper, double step);

// --- About ---
// "v1.2 (45)"; a missing or empty part shows as "?".
QString versionText(const std::optional<QString>& version, const std::optional<QString>& build);
// The support message: a "mailto" link to `address` with the subject and a body that opens with
// two empty lines above the product line; every query value is percent-encoded whole, so "+",
// "&", "#" and line feeds arrive as written. An invalid link when the address is empty.
QUrl supportMailUrl(const QString& address, const QString& version, const QString& build,
                    const QString& systemVersion);

// --- The charge animation's replay ---
// The seven settings whose change replays the animation.
struct ChargeAnimationValues {
    bool glow = false;
    qint64 laps = 0;
    qint64 speed = 0;
    qint64 color = 0;
    bool backdrop = false;
    ChargeAnimationStyle style = ChargeAnimationStyle::comet;
    qint64 singularityColor = 0;
    bool operator==(const ChargeAnimationValues&) const = default;

    static ChargeAnimationValues of(const AlertSettings& settings);
};
// Switching the animation on plays it; any other of the seven changing plays it while it is on.
bool replays(const ChargeAnimationValues& before, const ChargeAnimationValues& after);

// --- Relaunch ---
// The shell script of the restart: it waits a moment, then (bounded) until the old process is
// gone, then runs the program. The program's path and the old process id arrive as $1 and $2;
// they are never part of the script's text.
QString relaunchScript();
// The arguments for /bin/sh: "-c", the script, "sh" (the script's $0), the path, the process id.
QStringList relaunchArguments(const QString& programPath, qint64 oldProcessId);

}  // namespace SettingsRules
