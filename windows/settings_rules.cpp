/*
 * Turns stored settings and user choices into display text, slider positions, links, replay
 * decisions and restart arguments. The functions keep no state between calls, so each result
 * follows from the arguments and, for text, from the localization and formatting helpers. Slider
 * values pass through a pair: sliderPosition brings a stored number into range for display, and
 * sliderValue snaps a position back to a storable one.
 */
#include "windows/settings_rules.h"

#include "battery/formatting.h"
#include "platform/localization.h"
#include "settings/alert_settings.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace SettingsRules {

namespace {

constexpr int kLabelDecimals = 1;
const QString kMissing = QStringLiteral("?");
const QString kProductName = QStringLiteral("Brightwell");
const QString kSeparator = QString::fromUtf8("———");

// Every character outside the unreserved set is encoded, so the mail program reads the value
// exactly as written ("+" is not a space, "&" and "#" end nothing).
QString encodedWhole(const QString& value) {
    // The encoding works on UTF-8 bytes and yields plain ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

QString metricsHint(bool smart, qsizetype chosenCount) {
    if (smart) return localized("Smart mode is overriding these");
    if (chosenCount > 1) return localized("2 selected — tap one to swap");
    return localized("choose up to 2");
}

TileState tileState(const QList<MenuBarSettings::Metric>& chosen, MenuBarSettings::Metric metric) {
    const bool isOn = chosen.contains(metric);
    // A chosen metric is never locked, so it can still be switched off at the limit. With two of
    // two chosen, a third tile gets {false, true}.
    return {isOn, !isOn && chosen.size() >= MenuBarSettings::kMostMetrics};
}

QString lowColorDetail(qint64 lowThreshold) {
    return localized("Colors the status icon red at or below your low-battery alert level (%lld%%).",
                     {lowThreshold});
}

QString hotLabel(qint64 cutoffC, bool fahrenheit) {
    return formatTemperature(static_cast<double>(cutoffC), kLabelDecimals, fahrenheit);
}

QString floorLabel(qint64 floorPercent) {
    return localized("%lld%%", {floorPercent});
}

double sliderPosition(qint64 stored, double lower, double upper) {
    return std::clamp(static_cast<double>(stored), lower, upper);
}

qint64 sliderValue(double position, double lower, double upper, double step) {
    // For the range 5 to 50 in steps of 5, position 17.6 is 2.52 steps up, rounds to 3 and stores
    // 20; 17.4 stores 15. `step` must not be zero.
    const double steps = std::round((std::clamp(position, lower, upper) - lower) / step);
    // The cap matters when the range is not a whole number of steps: 0 to 10 by 4 would otherwise
    // round 10 up to 12.
    const double value = std::min(lower + steps * step, upper);
    return static_cast<qint64>(std::llround(value));
}

QString versionText(const std::optional<QString>& version, const std::optional<QString>& build) {
    const QString v = version && !version->isEmpty() ? *version : kMissing;
    const QString b = build && !build->isEmpty() ? *build : kMissing;
    return "v" + v + " (" + b + ")";
}

QUrl supportMailUrl(const QString& address, const QString& version, const QString& build,
                    const QString& systemVersion) {
    if (address.trimmed().isEmpty()) return {};
    const QString body = "\n\n" + kSeparator + "\n" + kProductName + " " + version + " (" + build + ")\n" +
                         systemVersion;
    // Only "@" is restored after encoding. A "?" in the address stays encoded and cannot start the
    // query early.
    const QString text = "mailto:" + encodedWhole(address).replace("%40", "@") +
                         "?subject=" + encodedWhole(kProductName + " Support") + "&body=" + encodedWhole(body);
    return QUrl(text, QUrl::StrictMode);
}

ChargeAnimationValues ChargeAnimationValues::of(const AlertSettings& settings) {
    // The order must match the fields of ChargeAnimationValues; swapping two integers would still
    // compile.
    return {settings.chargeGlow(),         settings.chargeGlowLaps(),     settings.chargeGlowSpeed(),
            settings.chargeGlowColor(),    settings.chargeGlowBackdrop(), settings.chargeAnimationStyle(),
            settings.singularityColor()};
}

bool replays(const ChargeAnimationValues& before, const ChargeAnimationValues& after) {
    // A change of `glow` decides alone: off to on replays, on to off does not, whatever else
    // changed with it.
    if (before.glow != after.glow) return after.glow;
    ChargeAnimationValues others = after;
    others.glow = before.glow;
    return after.glow && others != before;
}

// `kill -0` sends no signal and only tests whether the process exists. After 100 polls the program
// starts even if the old process remains. `exec` replaces the shell, so none is left behind.
QString relaunchScript() {
    // 0.6 s for the old process to quit, then up to 10 s more while it still exists: the new one
    // must not find the old one's single-instance lock.
    return QStringLiteral(
        "sleep 0.6; i=0; "
        "while kill -0 \"$2\" 2>/dev/null && [ \"$i\" -lt 100 ]; do sleep 0.1; i=$((i + 1)); done; "
        "exec \"$1\"");
}

QStringList relaunchArguments(const QString& programPath, qint64 oldProcessId) {
    // With `sh -c`, the first argument after the script becomes $0. Without the "sh" entry the
    // path would land in $0 and the process id in $1.
    return {QStringLiteral("-c"), relaunchScript(), QStringLiteral("sh"), programPath,
            QString::number(oldProcessId)};
}

}  // namespace SettingsRules
