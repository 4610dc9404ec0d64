/*
 * Describes alert cards: which colour and symbol a card takes, and ready-made cards for a preview.
 * The colour and symbol are picked from the card's kind, then refined by the card itself: a device
 * card is coloured by its percent, and a symbol set on the card wins over the kind's own. The
 * preview cards are built by one local helper, except the health one, which comes from
 * CapacityWarningWatch. Nothing here keeps state.
 */
#include "alerts/smart_alert.h"

#include "alerts/capacity_warning_watch.h"

namespace {

constexpr qint64 kDeviceCriticalPercent = 10;

const QColor kAmber(245, 166, 35);
const QColor kRed(255, 77, 94);
const QColor kOrange(255, 122, 61);
const QColor kBlue(75, 155, 255);
const QColor kViolet(138, 108, 240);
const QColor kGreen(43, 212, 110);

// The texts are decoded as UTF-8 because they hold dashes, curly apostrophes and degree signs.
// Fields not set here keep SmartAlert's defaults.
SmartAlert card(AlertKind kind, qint64 percent, bool charging, const char* title, const char* detail,
                std::optional<QString> symbol = std::nullopt) {
    SmartAlert alert;
    alert.kind = kind;
    alert.percent = percent;
    alert.charging = charging;
    alert.title = QString::fromUtf8(title);
    alert.detail = QString::fromUtf8(detail);
    alert.symbolOverride = std::move(symbol);
    return alert;
}

}  // namespace

namespace AlertKinds {

QString caseName(AlertKind kind) {
    switch (kind) {
        case AlertKind::chargeProtect:
            return "chargeProtect";
        case AlertKind::lowPredictive:
            return "lowPredictive";
        case AlertKind::critical:
            return "critical";
        case AlertKind::heat:
            return "heat";
        case AlertKind::fullyCharged:
            return "fullyCharged";
        case AlertKind::deviceLow:
            return "deviceLow";
        case AlertKind::sleepDrain:
            return "sleepDrain";
        case AlertKind::wideAwake:
            return "wideAwake";
        case AlertKind::health:
            return "health";
    }
    // Reached only for a value outside the enumerators, and gives a null string. The switch has no
    // default, so a compiler can warn when a new kind is left out.
    return {};
}

// Colours by kind alone. For a device card this gives blue, while SmartAlert::tint picks amber or
// red because it knows the percent.
QColor tint(AlertKind kind) {
    switch (kind) {
        case AlertKind::lowPredictive:
        case AlertKind::health:
            return kAmber;
        case AlertKind::critical:
            return kRed;
        case AlertKind::heat:
            return kOrange;
        case AlertKind::deviceLow:
            return kBlue;
        case AlertKind::sleepDrain:
        case AlertKind::wideAwake:
            return kViolet;
        case AlertKind::chargeProtect:
        case AlertKind::fullyCharged:
            return kGreen;
    }
    return kGreen;
}

}  // namespace AlertKinds

QColor SmartAlert::tint() const {
    // The limit itself is red: 11% gives amber, 10% and 9% give red.
    if (kind == AlertKind::deviceLow) return percent > kDeviceCriticalPercent ? kAmber : kRed;
    return AlertKinds::tint(kind);
}

QString SmartAlert::symbol() const {
    // The test is on the optional, so an override holding an empty string would still win.
    if (symbolOverride) return *symbolOverride;
    switch (kind) {
        case AlertKind::lowPredictive:
            return "clock.fill";
        case AlertKind::critical:
            return "exclamationmark.triangle.fill";
        case AlertKind::heat:
            return "thermometer.high";
        case AlertKind::fullyCharged:
            return "checkmark.seal.fill";
        case AlertKind::deviceLow:
            return "airpods.pro";
        case AlertKind::sleepDrain:
            return "moon.zzz.fill";
        case AlertKind::wideAwake:
            return "laptopcomputer";
        case AlertKind::health:
            return "heart.fill";
        case AlertKind::chargeProtect:
            return "leaf.fill";
    }
    return "leaf.fill";
}

// The preview texts are fixed demonstration strings, not localized.
SmartAlert SmartAlert::sample(const QString& name) {
    if (name == "low") {
        return card(AlertKind::lowPredictive, 14, false, "About 14 min left",
                    "Chrome is the heaviest right now — wrap up or plug in.");
    }
    if (name == "heat") {
        return card(AlertKind::heat, 73, true, "Running hot · 41°C",
                    "Final Cut Pro is the cause. It cools when done.");
    }
    if (name == "critical") {
        return card(AlertKind::critical, 3, false, "3% — plug in now",
                    "Your Mac will sleep in about 4 minutes.");
    }
    if (name == "device") {
        return card(AlertKind::deviceLow, 9, false, "AirPods Pro at 9%",
                    "Pop them in the case before your next call.");
    }
    // The override is needed here: without it the device kind would show the AirPods symbol.
    if (name == "device-critical") {
        return card(AlertKind::deviceLow, 3, false, "Ivo’s iPad at 3%", "Charge it before it runs out.",
                    "ipad");
    }
    if (name == "full") {
        return card(AlertKind::fullyCharged, 100, true, "Fully charged",
                    "Unplug when you can — 100% all day adds wear.");
    }
    if (name == "sleep") {
        return card(AlertKind::sleepDrain, 42, false, "Lost 18% overnight",
                    "Chrome kept it awake for 3h 5m.");
    }
    if (name == "health") {
        // The latest figure, 78, lies under the limit of 80, while the system's figure, 89, lies
        // over it.
        constexpr qint64 kLatest = 78, kLimit = 80, kSystemFigure = 89;
        return CapacityWarningWatch::makeAlert(kLatest, kLimit, kSystemFigure);
    }
    if (name == "wideawake") {
        return card(AlertKind::wideAwake, 61, false, "Got too warm",
                    "Your battery reached 46 °C, so your Mac was allowed to sleep. Awake 2h 14m, used 19%.");
    }
    // Any other name, an empty one included, gets the charge card.
    return card(AlertKind::chargeProtect, 80, true, "80% — you’re set",
                "Unplug now to protect your battery’s long-term health.");
}
