/*
 * Converts the animation style between its enum, the stored integer and the texts for logs and the
 * settings page, with no state beyond one constant list.
 */
#include "settings/charge_animation_style.h"

#include "platform/localization.h"

namespace ChargeAnimationStyles {

const QList<ChargeAnimationStyle>& all() {
    static const QList<ChargeAnimationStyle> styles = {ChargeAnimationStyle::comet,
                                                       ChargeAnimationStyle::singularity};
    return styles;
}

// Compares with the known raw values instead of casting, because a cast of 7 would give a style
// outside the enum, which caseName, name and blurb would all treat as singularity.
std::optional<ChargeAnimationStyle> fromRawValue(qint64 raw) {
    if (raw == rawValue(ChargeAnimationStyle::comet)) return ChargeAnimationStyle::comet;
    if (raw == rawValue(ChargeAnimationStyle::singularity)) return ChargeAnimationStyle::singularity;
    return std::nullopt;
}

qint64 rawValue(ChargeAnimationStyle style) {
    return static_cast<qint64>(style);
}

// Whatever is not comet counts as singularity here and in name and blurb, so a third style would
// need a branch in all three.
QString caseName(ChargeAnimationStyle style) {
    return style == ChargeAnimationStyle::comet ? QString("comet") : QString("singularity");
}

QString name(ChargeAnimationStyle style) {
    return style == ChargeAnimationStyle::comet ? localized("Comet") : localized("Singularity");
}

QString blurb(ChargeAnimationStyle style) {
    if (style == ChargeAnimationStyle::comet)
        return localized("A comet sweeps the screen edge and lands at the top.");
    return localized("Power runs up the screen edge and a black hole at the top swallows it.");
}

}  // namespace ChargeAnimationStyles
