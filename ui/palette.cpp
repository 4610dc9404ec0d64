/*
 * Picks palette colours for an appearance or an alert, and lists the dynamic colours by name. An
 * alert's tint is chosen in two stages: the overload taking the whole alert settles device cards
 * by their charge and hands other kinds to the overload taking the kind alone. The tints are plain
 * colours, so callers have no appearance to resolve.
 */
#include "ui/palette.h"

#include "settings/smart_alert.h"

namespace Palette {

QColor resolve(Appearance appearance, const QColor& dark, const QColor& light) {
    // The order flips here: this function takes dark first, but DynamicColor holds light first.
    // Both are QColor, so the compiler would accept them swapped and each appearance would get the
    // other's colour.
    return DynamicColor{light, dark}.resolve(appearance);
}

namespace {
// A device card turns from the low tint to the critical one at this charge and below.
constexpr qint64 kDeviceCriticalPercent = 10;
}  // namespace

QColor alertTint(AlertKind kind) {
    switch (kind) {
        case AlertKind::lowPredictive:
        case AlertKind::health:
            return alertTintLow;
        case AlertKind::critical:
            return alertRed.dark;
        case AlertKind::heat:
            return heatEmber.dark;
        case AlertKind::deviceLow:
            // Reached when a caller has only the kind. The overload taking an alert decides device
            // cards by charge and does not come here for them.
            return deviceBlue.dark;
        case AlertKind::sleepDrain:
        case AlertKind::wideAwake:
            return violet;
        case AlertKind::chargeProtect:
        case AlertKind::fullyCharged:
            return alertTintCharge;
    }
    // Reached only by a value that matches no case. The switch has no default label, so a compiler
    // that warns about unhandled enumerators can point out a kind added later.
    return alertTintCharge;
}

QColor alertTint(const SmartAlert& alert) {
    // The bound itself counts as critical: a device at 11 percent gets the low tint, one at 10
    // gets red.
    if (alert.kind == AlertKind::deviceLow)
        return alert.percent > kDeviceCriticalPercent ? alertTintLow : alertRed.dark;
    return alertTint(alert.kind);
}

const QList<NamedColor>& dynamicColors() {
    // Built once, at the first call, and then shared, so the returned reference stays good until
    // the program's statics are destroyed. The entries are copies of the constants. The list is
    // written by hand: a new dynamic colour appears in it only when given an entry, and renaming a
    // constant leaves its string as it was, so change both together.
    static const QList<NamedColor> list = {
        {"goodGreen", goodGreen},
        {"warnAmber", warnAmber},
        {"alertRed", alertRed},
        {"accentViolet", accentViolet},
        {"brandGreen", brandGreen},
        {"awakeOrange", awakeOrange},
        {"awakeIndigo", awakeIndigo},
        {"deviceBlue", deviceBlue},
        {"heatEmber", heatEmber},
        {"cardFill", cardFill},
        {"cardStrokeTop", cardStrokeTop},
        {"cardStrokeBottom", cardStrokeBottom},
        {"cardShadow", cardShadow},
        {"insetFill", insetFill},
        {"insetStroke", insetStroke},
        {"hairline", hairline},
        {"trackFill", trackFill},
        {"bezelFill", bezelFill},
        {"bezelHover", bezelHover},
        {"bezelPressed", bezelPressed},
        {"bezelBorder", bezelBorder},
        {"goldTop", goldTop},
        {"goldBottom", goldBottom},
        {"violetTop", violetTop},
        {"violetBottom", violetBottom},
        {"awakeOffPill", awakeOffPill},
        {"awakeOffPillShadow", awakeOffPillShadow},
        {"heroChargingStart", heroChargingStart},
        {"heroChargingEnd", heroChargingEnd},
        {"heroChargingAccent", heroChargingAccent},
        {"heroNormalStart", heroNormalStart},
        {"heroNormalEnd", heroNormalEnd},
        {"heroNormalAccent", heroNormalAccent},
        {"heroLowStart", heroLowStart},
        {"heroLowEnd", heroLowEnd},
        {"heroLowAccent", heroLowAccent},
        {"heroCriticalStart", heroCriticalStart},
        {"heroCriticalEnd", heroCriticalEnd},
        {"heroCriticalAccent", heroCriticalAccent},
        {"trayOutline", trayOutline},
        {"trayTrack", trayTrack},
        {"trayHalo", trayHalo},
        {"timelineSegmentFill", timelineSegmentFill},
        {"timelineSegmentShadow", timelineSegmentShadow},
        {"timelineCaptionFill", timelineCaptionFill},
        {"chartGrid", chartGrid},
        {"panelMaterial", panelMaterial},
        {"panelEdge", panelEdge},
        {"tabBarWell", tabBarWell},
        {"tabBarHighlight", tabBarHighlight},
        {"tabPickerTrack", tabPickerTrack},
        {"tabPickerSelected", tabPickerSelected},
        {"tabPickerSelectedShadow", tabPickerSelectedShadow},
        {"tabRenderBackground", tabRenderBackground},
        {"menuBarSettingsBackground", menuBarSettingsBackground},
        {"menuBarRenderBar", menuBarRenderBar},
        {"menuBarRenderStrip", menuBarRenderStrip},
        {"menuBarRenderGlyph", menuBarRenderGlyph},
        {"selfTestBackdrop", selfTestBackdrop},
        {"widgetCardTop", widgetCardTop},
        {"widgetCardBottom", widgetCardBottom},
        {"wordmarkVioletFrom", wordmarkVioletFrom},
        {"wordmarkBlueTo", wordmarkBlueTo},
        {"greenGradientTop", greenGradientTop},
        {"greenGradientBottom", greenGradientBottom},
        {"wordmarkPurple", wordmarkPurple},
    };
    return list;
}

}  // namespace Palette
