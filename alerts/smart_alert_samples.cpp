/*
 * Turns a preview name into a finished `SmartAlert` with made-up figures, which the app delegate
 * hands to the shared presenter. Names are compared one after another, exactly and with case, and
 * the first match returns its card. The local `card` helper fills the fields, except for the
 * health preview, which `CapacityWarningWatch` builds from three sample percentages.
 */
#include "alerts/smart_alert_samples.h"

#include "alerts/capacity_warning_watch.h"

namespace {

// Fields not set here, `sticky` among them, keep the defaults of `SmartAlert`. The texts must be
// UTF-8, as they hold characters such as "·" and "°".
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

namespace SmartAlertSamples {

// The preview texts are fixed demonstration strings, not localized.
SmartAlert sample(const QString& name) {
    if (name == "low") {
        // This 14 is the charge in percent; the 14 minutes exist only in the title. Figures inside
        // the texts are typed by hand, so a changed percent may need its text changed too.
        return card(AlertKind::lowPredictive, 14, false, "About 14 min left",
                    "Chrome is the heaviest right now — wrap up or plug in.");
    }
    if (name == "heat") {
        return card(AlertKind::heat, 73, true, "Running hot · 41°C",
                    "Final Cut Pro is the cause. It cools when done.");
    }
    if (name == "critical") {
        return card(AlertKind::critical, 3, false, "3% — plug in now",
                    "Your computer will sleep in about 4 minutes.");
    }
    if (name == "device") {
        return card(AlertKind::deviceLow, 9, false, "AirPods Pro at 9%",
                    "Pop them in the case before your next call.");
    }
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
        constexpr qint64 kLatest = 78, kLimit = 80, kSystemFigure = 89;
        return CapacityWarningWatch::makeAlert(kLatest, kLimit, kSystemFigure);
    }
    if (name == "wideawake") {
        return card(
            AlertKind::wideAwake, 61, false, "Got too warm",
            "Your battery reached 46 °C, so your laptop was allowed to sleep. Awake 2h 14m, used 19%.");
    }
    // An unknown, misspelt or empty name ends here, so a wrong name still shows a card.
    return card(AlertKind::chargeProtect, 80, true, "80% — you’re set",
                "Unplug now to protect your battery’s long-term health.");
}

}  // namespace SmartAlertSamples
