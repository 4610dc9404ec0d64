#pragma once

#include "ui/dynamic_color.h"

#include <QColor>
#include <QList>
#include <QString>

enum class AlertKind;
struct SmartAlert;

// The application's own named colours, each with a light and a dark value. Views resolve them
// for the appearance they draw in (`Palette::goodGreen.resolve(appearance)`). Each colour is
// written here once: a role that shares another's value refers to it by name.
namespace Palette {

// The value for `appearance`: the dark one for a dark appearance, the light one otherwise.
QColor resolve(Appearance appearance, const QColor& dark, const QColor& light);

// The program's violet: staying awake in the dark appearance, the launch windows' glow and the
// what's-new wash.
inline const QColor violet = srgb255(138, 108, 240);

// Status and accent colours.
inline const DynamicColor goodGreen{srgb255(29, 138, 75), srgb255(54, 217, 125)};
inline const DynamicColor warnAmber{srgb255(179, 100, 0), srgb255(255, 160, 40)};
inline const DynamicColor alertRed{srgb255(199, 39, 59), srgb255(255, 77, 94)};
inline const DynamicColor accentViolet{srgb255(98, 66, 204), srgb255(155, 130, 242)};
inline const DynamicColor brandGreen{srgb255(31, 166, 92), goodGreen.dark};
inline const DynamicColor awakeOrange{srgb255(238, 146, 16), warnAmber.dark};
inline const DynamicColor awakeIndigo{srgb255(123, 91, 232), violet};
inline const DynamicColor deviceBlue{srgb255(46, 111, 208), srgb255(75, 155, 255)};
inline const DynamicColor heatEmber{srgb255(194, 87, 30), srgb255(255, 122, 61)};

// The black of drawn shadows, taken at each shadow's own opacity.
inline const QColor shadow = grey(0.0);

// Surfaces.
inline const DynamicColor cardFill{grey(1.0, 0.86), grey(0.21, 0.74)};
inline const DynamicColor cardStrokeTop{grey(1.0, 0.95), grey(1.0, 0.13)};
inline const DynamicColor cardStrokeBottom{grey(0.0, 0.07), grey(1.0, 0.04)};
inline const DynamicColor cardShadow{grey(0.0, 0.07), grey(0.0, 0.28)};
inline const DynamicColor insetFill{grey(0.0, 0.07), grey(0.0, 0.22)};
inline const DynamicColor insetStroke{grey(0.0, 0.05), grey(1.0, 0.06)};
inline const DynamicColor hairline{grey(0.0, 0.075), grey(1.0, 0.07)};
inline const DynamicColor trackFill{grey(0.0, 0.08), grey(1.0, 0.09)};

// Bordered push buttons: the bezel's fill at rest, under the pointer and pressed, and its edge.
inline const DynamicColor bezelFill{grey(1.0), grey(1.0, 0.14)};
inline const DynamicColor bezelHover{grey(0.96), grey(1.0, 0.20)};
inline const DynamicColor bezelPressed{grey(0.88), grey(1.0, 0.28)};
inline const DynamicColor bezelBorder{grey(0.0, 0.14), grey(1.0, 0.06)};

// Badges.
inline const DynamicColor goldTop{srgb255(255, 181, 52), srgb255(255, 185, 69)};
inline const DynamicColor goldBottom{srgb255(232, 127, 0), srgb255(238, 134, 0)};
// Text and glyphs on the gold gradient: one colour for both appearances.
inline const QColor onGold = srgb255(42, 24, 0);
inline const DynamicColor violetTop = sameInBoth(srgb255(159, 130, 255));
inline const DynamicColor violetBottom = sameInBoth(srgb255(122, 85, 232));
// The sheen stroked inside a gold or violet badge, pill or chip, from its top to its bottom.
inline const QColor sheenTop = grey(1.0, 0.55);
inline const QColor sheenBottom = grey(1.0, 0.05);

// The stay-awake switch's pill while Off is selected, and its shadow.
inline const DynamicColor awakeOffPill{grey(1.0), grey(1.0, 0.17)};
inline const DynamicColor awakeOffPillShadow{grey(0.0, 0.2), grey(0.0, 0.2)};

// The Mac tab's hero, three colours per battery state: gradient start (top leading), gradient
// end (bottom trailing) and the accent drawn over it.
inline const DynamicColor heroChargingStart{srgb255(28, 147, 84), srgb255(14, 95, 56)};
inline const DynamicColor heroChargingEnd{srgb255(17, 112, 63), srgb255(8, 59, 36)};
inline const DynamicColor heroChargingAccent{srgb255(185, 255, 214), srgb255(61, 240, 140)};
inline const DynamicColor heroNormalStart{srgb255(61, 102, 210), srgb255(38, 64, 110)};
inline const DynamicColor heroNormalEnd{srgb255(42, 75, 174), srgb255(22, 38, 70)};
inline const DynamicColor heroNormalAccent{srgb255(140, 245, 188), goodGreen.dark};
inline const DynamicColor heroLowStart{srgb255(194, 112, 14), srgb255(92, 65, 16)};
inline const DynamicColor heroLowEnd{srgb255(156, 86, 8), srgb255(51, 36, 10)};
inline const DynamicColor heroLowAccent{srgb255(255, 224, 166), srgb255(255, 176, 58)};
inline const DynamicColor heroCriticalStart{srgb255(209, 58, 73), srgb255(92, 21, 32)};
inline const DynamicColor heroCriticalEnd{srgb255(168, 34, 50), srgb255(52, 10, 16)};
inline const DynamicColor heroCriticalAccent{srgb255(255, 201, 206), srgb255(255, 90, 102)};

// The tray picture: its outline, the track of a solid gauge, and the contrasting rim drawn around
// text and outlines so they stay legible on a panel of the other brightness.
inline const DynamicColor trayOutline{grey(0.0, 0.78), grey(1.0, 0.88)};
inline const DynamicColor trayTrack{grey(0.0, 0.28), grey(1.0, 0.32)};
inline const DynamicColor trayHalo{grey(1.0, 0.75), grey(0.0, 0.6)};

// The launch windows' ground (a violet night sky from top to bottom, its middle where a view
// draws one, its rim and the glow around a badge), the texts on it, and its buttons' glass, rim,
// pressed veil and keyboard focus rim.
inline const QColor launchSkyTop = srgb255(23, 18, 58);
inline const QColor launchSkyMiddle = srgb255(42, 29, 102);
inline const QColor launchSkyBottom = srgb255(58, 44, 140);
inline const QColor launchRim = grey(1.0, 0.12);
inline const QColor launchGlow = withOpacity(violet, 0.45);
inline const QColor launchText = grey(1.0);
// White at `opacity` on the launch windows' ground: lights, veils and secondary texts.
inline QColor launchWhite(double opacity) {
    return withOpacity(launchText, opacity);
}
inline const QColor launchSecondaryText = grey(1.0, 0.72);
inline const QColor launchGlass = grey(1.0, 0.10);
inline const QColor launchGlassRim = grey(1.0, 0.14);
inline const QColor launchPressedVeil = grey(0.0, 0.14);
inline const QColor launchFocusRim = grey(1.0, 0.7);

// The History tab: the timeline card's selected range segment and its shadow, the capsule of
// the chart's selection caption, and the grid lines of its charts.
inline const DynamicColor timelineSegmentFill{grey(1.0), grey(1.0, 0.17)};
inline const DynamicColor timelineSegmentShadow{grey(0.0, 0.18), grey(0.0, 0.18)};
inline const DynamicColor timelineCaptionFill{grey(0.97, 0.88), grey(0.17, 0.88)};
inline const DynamicColor chartGrid{grey(0.0, 0.10), grey(1.0, 0.12)};

// Onboarding: the charge ring's gradient (top leading to bottom trailing), its pro tip's label,
// the ink of the white primary button, and the features' icon tints.
inline const QColor onboardingRingStart = srgb255(107, 240, 166);
inline const QColor onboardingRingEnd = srgb255(35, 196, 112);
inline const QColor onboardingTipLabel = srgb255(87, 236, 149);
inline const QColor onboardingPrimaryInk = srgb255(75, 91, 208);
inline const QColor onboardingHealthTint = srgb255(255, 107, 138);
inline const QColor onboardingHistoryTint = onboardingTipLabel;
inline const QColor onboardingAlertsTint = srgb255(255, 213, 74);
inline const QColor onboardingTimeTint = srgb255(111, 182, 255);
inline const QColor onboardingDevicesTint = srgb255(155, 232, 216);
inline const QColor onboardingInsightsTint = srgb255(201, 166, 255);

// The charge hero of onboarding and the settings: the battery's white body, its terminal and the
// green bar, which is the green gradient's dark value.
inline const QColor chargeHeroBody = grey(1.0);
inline const QColor chargeHeroTerminal = srgb255(233, 236, 242);

// The panel's window: its material (opaque enough to read on any desktop, as nothing blurs what
// lies behind it) and edge, the tab bar's well and the highlight of a tab under
// the pointer, the tab picker's track, its selected segment and that segment's shadow.
inline const DynamicColor panelMaterial{srgb255(246, 246, 247, 0.98), srgb255(40, 40, 43, 0.98)};
inline const DynamicColor panelEdge{grey(0.0, 0.12), grey(1.0, 0.14)};
inline const DynamicColor tabBarWell{grey(0.0, 0.08), grey(1.0, 0.07)};
inline const DynamicColor tabBarHighlight{grey(0.0, 0.22), grey(1.0, 0.16)};
inline const DynamicColor tabPickerTrack{grey(0.0, 0.06), grey(1.0, 0.10)};
inline const DynamicColor tabPickerSelected{grey(1.0), grey(1.0, 0.24)};
inline const DynamicColor tabPickerSelectedShadow{grey(0.0, 0.12), grey(0.0, 0.30)};

// Behind a panel tab drawn on its own by a render command.
inline const DynamicColor tabRenderBackground{srgbUnit(0.933, 0.937, 0.953), grey(0.11)};
// Behind the panel in the web screenshots, which are always dark.
inline const QColor webPanelBackground = srgb255(29, 29, 31);

// The alert island: dark glass in either appearance, so one colour each. Its surface (black under
// a grey-to-black gradient and a top sheen, with a faint rim), the texts and glyphs on it, the
// battery tile's glass, cap and label shadow, the pill's gauge and the close glyph.
inline const QColor islandBase = grey(0.0);
inline const QColor islandGradientTop = grey(0.1);
inline const QColor islandSheen = grey(1.0, 0.05);
inline const QColor islandRim = grey(1.0, 0.07);
inline const QColor islandText = grey(1.0);
inline const QColor islandSecondaryText = grey(1.0, 0.58);
inline const QColor islandPillTime = grey(1.0, 0.62);
inline const QColor islandPillDot = grey(1.0, 0.32);
inline const QColor islandTileGlassTop = grey(0.15);
inline const QColor islandTileGlassBottom = grey(0.07);
inline const QColor islandTileRim = grey(1.0, 0.14);
inline const QColor islandTileCap = grey(1.0, 0.55);
inline const QColor islandLiquidSheen = grey(1.0, 0.38);
inline const QColor islandLabelShadow = grey(0.0, 0.45);
inline const QColor islandGaugeRim = grey(1.0, 0.42);
inline const QColor islandBoltShadow = grey(0.0, 0.5);
inline const QColor islandCloseFill = grey(0.2);
inline const QColor islandCloseRim = grey(1.0, 0.16);
inline const QColor islandCloseMark = grey(1.0, 0.82);
inline const QColor islandCloseShadow = grey(0.0, 0.45);

// The footer's wordmark, light and dark: a violet-to-blue gradient, a green one and a purple. The
// green gradient also fills a status-area tile that is on in the settings.
inline const DynamicColor wordmarkVioletFrom{srgb255(107, 75, 224), violet};
inline const DynamicColor wordmarkBlueTo{srgb255(46, 95, 208), srgb255(75, 123, 234)};
inline const DynamicColor greenGradientTop{srgb255(43, 181, 106), srgb255(85, 234, 146)};
inline const DynamicColor greenGradientBottom{srgb255(22, 138, 80), srgb255(32, 188, 107)};
inline const DynamicColor wordmarkPurple{srgb255(158, 68, 204), srgb255(197, 108, 240)};

// The status-area gauges: the amber of a low charge and the green of a charging one.
inline const QColor trayGaugeAmber = srgbUnit(1.0, 0.72, 0.0);
inline const QColor trayChargingGreen = srgbUnit(0.2, 0.78, 0.35);

// The alert cards' tints, one per kind: on the island's dark glass, the status colours' dark
// values (red for critical, ember for heat, blue for a device, violet for sleep drain and Wide
// Awake), and two of their own.
inline const QColor alertTintLow = srgb255(245, 166, 35);     // low forecast, health, a device above 10 %
inline const QColor alertTintCharge = srgb255(43, 212, 110);  // charge protection and fully charged
// The tint of a card of `kind`, and of `alert` (a device card by its charge).
QColor alertTint(AlertKind kind);
QColor alertTint(const SmartAlert& alert);

// The drawn application icon: the body's edge and the light from its top.
inline const QColor appIconBorder = grey(1.0, 0.12);
inline const QColor appIconLight = grey(1.0, 0.16);

// The what's-new notes (and onboarding's ground), always dark: the violet-indigo-blue wash with a white glow
// at its top, the item tiles, the star banner and its edge, the version badge's edge and the scroll thumb.
inline const QColor whatsNewWashIndigo = srgb255(90, 99, 232);
inline const QColor whatsNewWashBlue = wordmarkBlueTo.dark;
inline const QColor whatsNewGlow = grey(1.0, 0.16);
inline const QColor whatsNewTileFill = grey(1.0, 0.13);
inline const QColor whatsNewBannerFill = grey(1.0, 0.13);
inline const QColor whatsNewBannerBorder = grey(1.0, 0.18);
inline const QColor whatsNewBadgeBorder = grey(1.0, 0.5);
inline const QColor whatsNewScrollThumb = grey(1.0, 0.26);
inline const QColor whatsNewScrollThumbPressed = grey(1.0, 0.42);

// The what's-new showcase: its page, the play link and the Got It button; the drawn desktop's
// wallpaper (top, middle, bottom), the charge glow in its corner and the screen's edge.
inline const QColor showcaseSurface = grey(0.075);
inline const QColor showcasePlayBlue = srgb255(41, 151, 255);
inline const QColor showcaseGotItBlue = srgb255(0, 113, 227);
inline const QColor showcaseWallpaperTop = srgb255(30, 79, 216);
inline const QColor showcaseWallpaperMiddle = srgb255(91, 47, 208);
inline const QColor showcaseWallpaperBottom = srgb255(21, 23, 74);
inline const QColor showcaseGlow = srgb255(46, 196, 182, 0.45);
inline const QColor showcaseScreenBorder = srgb255(71, 71, 71);

struct NamedColor {
    QString name;
    DynamicColor color;
};
// Every dynamic colour with its name, in the order above (onGold is not dynamic).
const QList<NamedColor>& dynamicColors();

}  // namespace Palette
