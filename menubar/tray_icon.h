#pragma once

#include "menubar/menu_bar_label.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// The label's form in a desktop tray. Trays give an item a square of their icon size (16 to 64
// pixels, twice that on dense screens) and scale whatever they get into it, so a wide label turns
// into a smudge there. This draws the same model as the label into squares, each drawn for its own
// pixel size: the gauge on top and the first metric's text under it, or the gauge alone where the
// host draws the text beside the icon itself. The "number inside" style writes the level into the
// battery, as its label does, and shows the next metric's text under it.

// The sizes of the square, as fractions of its side unless named in pixels.
struct TrayIconMetrics {
    double haloPixels = 1;              // the contrasting rim around text and outlines
    double gaugeRowWithText = 0.34;     // the gauge row's height above the text
    double gaugeRowAlone = 0.62;        // the gauge's height when it stands alone
    double rowGap = 1.0 / 16;           // between the gauge row and the text, at least 1 px
    double capWidth = 1.0 / 14;         // the terminal cap's width, at least 1 px
    double capHeight = 0.45;            // of the gauge's height
    double outlineWidth = 1.0 / 22;     // at least 1 px
    double fillInset = 1.0 / 24;        // between outline and level, whole pixels (none below 24 px)
    double cornerRadius = 0.22;         // of the gauge's height
    int dropsPercentAtOrBelow = 24;     // pixels: smaller squares show "62" for "62%"
    // The "number inside" style's battery carries its level as digits, as tall as this share of
    // the body, and left out below a legible size.
    double numberCapHeight = 0.6;
    double numberLeastCapPixels = 4;
    // The charging bolt and the plug (held) are solid shapes over the battery, as tall as its body:
    // while one shows, the gauge row is at least this share of the square and this many pixels,
    // growing into the gap and the text below it.
    double markRow = 0.4;
    double markLeastPixels = 7;
};

struct TrayIconLayout {
    QRectF gauge;  // the battery (cap included); empty when the style shows none
    QRectF mug;    // the keep-awake mug beside it; empty when not shown
    QRectF text;   // the box the text is fitted into; empty when the picture carries none
};

// Where the parts of a `pixels`-wide square go; `showsMark` while the battery carries the charging
// or plug mark.
TrayIconLayout layOutTrayIcon(int pixels, bool showsGauge, bool showsText, bool showsMug, bool showsMark = false,
                              const TrayIconMetrics& metrics = {});

// The solid marks, filling `box` (whole pixels): a lightning bolt whose strokes stay at least two
// pixels wide down to the least mark size, and a plug with its prongs and cord.
QPainterPath trayBoltPath(const QRectF& box);
QPainterPath trayPlugPath(const QRectF& box);
// Width over height of the marks.
inline constexpr double kTrayBoltAspect = 0.72;
inline constexpr double kTrayPlugAspect = 0.8;

struct TrayIcon {
    MenuBarLabel label;
    // Whether the picture carries the text; false where the host draws the text beside it.
    bool showsText = true;
    // Nothing tells whether the ground is light or dark: the picture then reads on either, its
    // text light on a dark plate of its own.
    bool groundUnknown = false;

    // One picture per pixel size: 16, 22, 24, 32, 48 and 64 and their doubles.
    static const QList<int>& pixelSizes();

    // The text in a `pixels`-wide square: the first piece of the label's text (the "number
    // inside" style's level is in its battery, not here), without "%" on small squares; empty
    // when the picture carries no text.
    QString text(int pixels) const;
    // The square of `pixels` × `pixels` (device pixel ratio 1); null when none can be made.
    QImage render(int pixels) const;
    // Every size, from a small cache of recent sets (the label's state decides its key).
    QList<QImage> renderSet() const;
    // What decides the pictures, as text: equal keys draw equal sets.
    QString cacheKey() const;
};
