/*
 * Derives from a pill's fields what other code shows or says for it: its card, its colour and its
 * spoken text. Tone and the presence of a device ID choose between the cases, with charging
 * overriding the low and critical colours. Nothing is stored, so a changed pill gives new results
 * on the next call.
 */
#include "alerts/sticky_alert.h"

#include "platform/localization.h"
#include "ui/palette.h"

namespace {

constexpr qint64 kMinutesPerHour = 60;

}  // namespace

// Each form is a sentence of its own, so every language words its singular and plural itself.
QString spelledOutMinutes(qint64 minutes) {
    // Zero takes the plural form, "0 minutes". From 60 on the value is split: 65 gives 1 hour and
    // rest 5, "1 hour, 5 minutes"; 120 gives rest 0, "2 hours".
    if (minutes < kMinutesPerHour)
        return minutes == 1 ? localized("%lld minute", {minutes}) : localized("%lld minutes", {minutes});
    const qint64 hours = minutes / kMinutesPerHour;
    const qint64 rest = minutes % kMinutesPerHour;
    if (rest == 0) return hours == 1 ? localized("%lld hour", {hours}) : localized("%lld hours", {hours});
    if (hours == 1)
        return rest == 1 ? localized("%lld hour, %lld minute", {hours, rest})
                         : localized("%lld hour, %lld minutes", {hours, rest});
    return rest == 1 ? localized("%lld hours, %lld minute", {hours, rest})
                     : localized("%lld hours, %lld minutes", {hours, rest});
}

QString StickyAlert::toneName(Tone tone) {
    switch (tone) {
        case Tone::critical:
            return QStringLiteral("critical");
        case Tone::charging:
            return QStringLiteral("charging");
        case Tone::low:
            break;
    }
    // Low arrives here through its `break`, so the function returns a name after the switch as
    // well.
    return QStringLiteral("low");
}

SmartAlert StickyAlert::card() const {
    SmartAlert card;
    card.percent = percent;
    card.title = title;
    card.detail = detail;
    card.sticky = true;
    switch (tone) {
        case Tone::charging:
            // The kind stands for the charging look, not for a full battery: a pill at 4 % gets it
            // too.
            card.kind = AlertKind::fullyCharged;
            card.charging = true;
            card.symbolOverride = QStringLiteral("bolt.fill");
            break;
        case Tone::low:
            card.kind = deviceID ? AlertKind::deviceLow : AlertKind::lowPredictive;
            card.symbolOverride = symbol;
            break;
        case Tone::critical:
            card.kind = deviceID ? AlertKind::deviceLow : AlertKind::critical;
            card.symbolOverride = symbol;
            break;
    }
    return card;
}

QColor StickyAlert::tint() const {
    if (tone == Tone::charging) return Palette::alertTint(AlertKind::fullyCharged);
    // Low and critical device pills both become `deviceLow` cards, so the tone does not set their
    // colour; the card does.
    if (deviceID) return Palette::alertTint(card());
    return Palette::alertTint(tone == Tone::critical ? AlertKind::critical : AlertKind::lowPredictive);
}

QString StickyAlert::announcement() const {
    if (deviceID) return tone == Tone::charging ? localized("%@: charging", {title}) : title;
    if (tone == Tone::charging) return localized("Charging: %lld%%", {percent});
    const bool critical = tone == Tone::critical;
    // Unknown time and anything below one minute drop the "left" part, so "0 minutes left" is
    // never spoken. With 18 % and 22 minutes the text is "Low battery: 18%, 22 minutes left".
    if (!minutesLeft || *minutesLeft < 1) {
        return critical ? localized("Battery critical: %lld%%", {percent})
                        : localized("Low battery: %lld%%", {percent});
    }
    const QString left = spelledOutMinutes(*minutesLeft);
    return critical ? localized("Battery critical: %lld%%, %@ left", {percent, left})
                    : localized("Low battery: %lld%%, %@ left", {percent, left});
}
