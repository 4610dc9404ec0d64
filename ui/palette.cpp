#include "ui/palette.h"

namespace Palette {

QColor resolve(Appearance appearance, const QColor& dark, const QColor& light) {
    return DynamicColor{light, dark}.resolve(appearance);
}

const QList<NamedColor>& dynamicColors() {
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
        {"tabRenderBackground", tabRenderBackground},
    };
    return list;
}

}  // namespace Palette
