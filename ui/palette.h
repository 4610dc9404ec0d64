#pragma once

#include "ui/dynamic_color.h"
#include "ui/system_colors.h"

#include <QColor>
#include <QList>
#include <QString>

enum class AlertKind;
struct SmartAlert;

// The application's own named colours, each with a light and a dark value. Views resolve them
// for the appearance they draw in (`Palette::goodGreen.resolve(appearance)`). Each colour is
// written here once: a role that shares another's value refers to it by name.
//
// Colour values are written only here and in the style tables of their own roles:
// ui/system_colors.h (the desktop's standard colours), ui/control_colors.h (the drawn controls and
// Qt's own ones) and alerts/comet_palette.cpp (the comet's presets, chosen in the settings).
// Everywhere else code takes a colour by its name. Not a choice of colour, and so free anywhere:
// Qt::transparent to clear an image, a named colour at another opacity (`withOpacity`), and a
// colour worked out from named ones or from pixels. scripts/colours-check holds the tree to this.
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

// White and black: the bases of lights, sheens, veils and edges taken at an opacity of their own
// (`withOpacity(Palette::white, 0.2)`), white texts and glyphs on coloured or always-dark grounds,
// and black as the ink of a shape that only cuts or masks another.
inline const QColor white = grey(1.0);
inline const QColor black = grey(0.0);
// The black of drawn shadows, taken at each shadow's own opacity.
inline const QColor shadow = black;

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
// Text and glyphs on the violet gradient.
inline const QColor onViolet = white;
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
inline const QColor launchText = white;
// White at `opacity` on the launch windows' ground: lights, veils and secondary texts.
inline QColor launchWhite(double opacity) {
    return withOpacity(launchText, opacity);
}
inline const QColor launchSecondaryText = grey(1.0, 0.72);
inline const QColor launchGlass = grey(1.0, 0.10);
inline const QColor launchGlassRim = grey(1.0, 0.14);
inline const QColor launchPressedVeil = grey(0.0, 0.14);
inline const QColor launchFocusRim = grey(1.0, 0.7);
// The launch windows' close control: its red at rest and pressed, its rim and the cross on it.
inline const QColor launchCloseFill = srgb255(255, 95, 87);
inline const QColor launchCloseFillPressed = srgb255(191, 64, 58);
inline const QColor launchCloseRim = grey(0.0, 0.2);
inline const QColor launchCloseMark = srgb255(77, 0, 0, 0.75);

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
inline const QColor chargeHeroBody = white;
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
// The desktop widget's card, top to bottom, and the backdrop of the sheet a render draws the cards
// on (top leading to bottom trailing).
inline const DynamicColor widgetCardTop{grey(0.99), grey(0.17)};
inline const DynamicColor widgetCardBottom{grey(0.93), grey(0.11)};
inline const QColor widgetSheetBackdropStart = srgbUnit(0.32, 0.38, 0.62);
inline const QColor widgetSheetBackdropEnd = srgbUnit(0.55, 0.36, 0.58);
// Behind the panel in the web screenshots, which are always dark.
inline const QColor webPanelBackground = srgb255(29, 29, 31);

// The alert island: dark glass in either appearance, so one colour each. Its surface (black under
// a grey-to-black gradient and a top sheen, with a faint rim), the texts and glyphs on it, the
// battery tile's glass, cap and label shadow, the pill's gauge and the close glyph.
inline const QColor islandBase = black;
inline const QColor islandGradientTop = grey(0.1);
inline const QColor islandSheen = grey(1.0, 0.05);
inline const QColor islandRim = grey(1.0, 0.07);
inline const QColor islandText = white;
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
// Behind the notes' wash and behind the showcase.
inline const QColor whatsNewBackdrop = black;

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
// Its texts: white titles, the headline fading to a grey at its foot, the subheadline, the cards'
// details, and the stat values, dimmed ones, their labels and the footer's note.
inline const QColor showcaseText = white;
inline const QColor showcaseHeadlineFoot = grey(0.72);
inline const QColor showcaseSubheadline = grey(0.62);
inline const QColor showcaseDetailText = grey(0.6);
inline const QColor showcaseStatValue = grey(0.95);
inline const QColor showcaseDimText = grey(0.5);
// Its two greens (the trail, the stats and the notch's rim: the desktop's dark green), the card
// the forecast and trail drawings lie on, and their dashed guide lines (white at 15 % of 255 steps).
inline const QColor showcaseGreen = SystemColors::green.dark;
inline const QColor showcaseMint = srgb255(156, 242, 180);
inline const QColor showcaseCardFill = srgb255(31, 31, 31);
inline const QColor showcaseGuide = srgb255(255, 255, 255, 38 / 255.0);
// The what's-new item tints, one per kind of change.
inline const QColor whatsNewTintMint = onboardingRingStart;
inline const QColor whatsNewTintSky = srgb255(159, 192, 255);
inline const QColor whatsNewTintLavender = srgb255(205, 187, 255);
inline const QColor whatsNewTintHoney = srgb255(255, 196, 107);
inline const QColor whatsNewTintTangerine = srgb255(255, 178, 61);
inline const QColor whatsNewTintSunflower = srgb255(255, 194, 77);
inline const QColor whatsNewTintViolet = srgb255(192, 166, 255);

// The camera notch in the pictures of a laptop's screen.
inline const QColor notch = black;

// The pictures the render commands draw: the island scene's desktop (top leading, middle, bottom
// trailing), the alert scene's backdrop behind a card, the glow stills' dark backdrop and light
// gradient (top leading to bottom trailing), the status-area picture's bar, glyph-sheet strip and
// the glyphs' ink on it, the promotional popover's fill and edge, and the backdrop the self-test
// draws controls over.
inline const QColor islandSceneDesktopTop = srgbUnit(0.2, 0.22, 0.4);
inline const QColor islandSceneDesktopMiddle = srgbUnit(0.42, 0.26, 0.46);
inline const QColor islandSceneDesktopBottom = srgbUnit(0.13, 0.13, 0.22);
inline const QColor alertSceneTop = srgbUnit(0.16, 0.17, 0.22);
inline const QColor alertSceneBottom = srgbUnit(0.07, 0.07, 0.1);
inline const QColor glowStillBackdrop = black;
inline const QColor glowStillLightStart = grey(0.97);
inline const QColor glowStillLightEnd = grey(0.82);
inline const DynamicColor menuBarRenderBar{grey(0.93), grey(0.13)};
inline const DynamicColor menuBarRenderStrip{grey(0.93), grey(0.16)};
inline const DynamicColor menuBarRenderGlyph{grey(0.0, 0.85), white};
inline const QColor promoPopoverFill = grey(0.13);
inline const QColor promoPopoverEdge = grey(1.0, 0.1);
inline const DynamicColor selfTestBackdrop{grey(0.97), grey(0.17)};

// The promotional mock-ups: the light set's text, its page in either set, the hero card's ground
// when not charging, and the stay-awake tile's foot.
inline const QColor mockupInk = srgb255(27, 29, 34);
inline const QColor mockupLightPage = srgb255(238, 239, 243);
inline const QColor mockupDarkPage = tabRenderBackground.dark;
inline const QColor mockupHeroTop = srgb255(43, 52, 64);
inline const QColor mockupHeroBottom = srgb255(26, 33, 43);
inline const QColor mockupTileBottom = srgb255(240, 138, 0);

// The settings window's panes: their ground's gradient, top to bottom, and behind the status-area
// settings (under a preview pane, the render's wrapper colour).
inline const QColor settingsPaneTop = grey(0.11);
inline const QColor settingsPaneBottom = grey(0.06);
inline const DynamicColor menuBarSettingsBackground{grey(0.93), grey(0.17)};

// The shared report card, always dark: its ground, texts, dividers, the health ring's track and
// its tint for a good, fair and poor health.
inline const QColor reportCardBackground = grey(0.12);
inline const QColor reportCardText = white;
inline const QColor reportCardSecondaryText = withOpacity(white, 0.55);
inline const QColor reportCardDivider = withOpacity(white, 0.14);
inline const QColor reportCardRingTrack = withOpacity(white, 0.08);
inline const QColor reportCardHealthGood = goodGreen.dark;
inline const QColor reportCardHealthFair = srgb255(250, 204, 21);
inline const QColor reportCardHealthPoor = srgb255(255, 146, 48);

// The drawn application icon: the body's edge and the light from its top, its shadow, and the
// grounds of its five styles (top leading to bottom trailing; the premium one is the what's-new
// wash).
inline const QColor appIconBorder = grey(1.0, 0.12);
inline const QColor appIconLight = grey(1.0, 0.16);
inline const QColor appIconShadow = withOpacity(shadow, 0.32);
inline const QColor appIconGraphiteTop = srgb255(60, 66, 76);
inline const QColor appIconGraphiteBottom = srgb255(25, 28, 34);
inline const QColor appIconRingTop = srgb255(58, 76, 212);
inline const QColor appIconRingBottom = srgb255(21, 22, 58);
inline const QColor appIconEclipseTop = srgb255(91, 60, 196);
inline const QColor appIconEclipseBottom = srgb255(35, 16, 71);
// Its drawings: the green charge (top to bottom) and the glow under it, taken at each drawing's
// opacity; the graphite battery's body; the ring's arc and the second colour of its bolt; the
// eclipse's bolt (onboarding's ring gradient) and its glow; the laptop's body, screen and light;
// the premium battery's body, charge, terminal and bolt shadow; and the premium keyboard's caps.
inline const QColor appIconChargeTop = onboardingTipLabel;
inline const QColor appIconChargeBottom = srgb255(31, 184, 102);
inline const QColor appIconChargeGlow = srgb255(43, 212, 124);
inline const QColor appIconGraphiteBodyTop = srgb255(46, 51, 61);
inline const QColor appIconGraphiteBodyBottom = srgb255(23, 27, 34);
inline const QColor appIconRingArcStart = srgb255(91, 240, 154);
inline const QColor appIconRingArcEnd = srgb255(33, 192, 110);
inline const QColor appIconRingBoltBottom = srgb255(221, 230, 255);
inline const QColor appIconEclipseBoltTop = onboardingRingStart;
inline const QColor appIconEclipseBoltBottom = onboardingRingEnd;
inline const QColor appIconEclipseBoltGlow = srgb255(53, 224, 137, 0.70);
inline const QColor appIconLaptopTop = srgb255(232, 236, 240);
inline const QColor appIconLaptopBottom = srgb255(170, 177, 184);
inline const QColor appIconLaptopScreen = srgb255(12, 14, 18);
inline const QColor appIconLaptopLight = appIconChargeTop;
inline const QColor appIconPremiumBodyBottom = srgb255(237, 240, 247);
inline const QColor appIconPremiumChargeTop = greenGradientTop.dark;
inline const QColor appIconPremiumChargeBottom = greenGradientBottom.dark;
inline const QColor appIconPremiumTerminal = chargeHeroTerminal;
inline const QColor appIconPremiumBoltShadow = srgb255(14, 122, 67, 0.35);
inline const QColor appIconKeyRed = launchCloseFill;
inline const QColor appIconKeyYellow = srgb255(254, 188, 46);
inline const QColor appIconKeyGreen = srgb255(40, 200, 64);
inline const QColor appIconKeyBlue = srgb255(59, 130, 246);
inline const QColor appIconKeyPurple = wordmarkPurple.dark;

struct NamedColor {
    QString name;
    DynamicColor color;
};
// Every dynamic colour with its name, in the order above (onGold is not dynamic).
const QList<NamedColor>& dynamicColors();

}  // namespace Palette
