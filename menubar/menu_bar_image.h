#pragma once

#include "menubar/inside_gauge.h"
#include "menubar/mini_gauge.h"
#include "ui/dynamic_color.h"

#include <QColor>
#include <QImage>
#include <QSizeF>

#include <optional>

// The pixel scale the menu bar's images are drawn at: the primary screen's, or 2 when there is no
// real screen (none at all, or the offscreen platform's stand-in).
double mainScreenBackingScale();

// Renders one gauge into a transparent image of `frame` points (centred in it) at `scale` pixels
// per point; the image's device pixel ratio is the scale. Nothing when no image can be made.
std::optional<QImage> renderMenuBarImage(const InsideGauge& gauge, const QSizeF& frame,
                                         double scale = mainScreenBackingScale());
std::optional<QImage> renderMenuBarImage(const MiniGauge& gauge, Appearance appearance, const QSizeF& frame,
                                         double scale = mainScreenBackingScale());
// A filled, antialiased circle of `color` filling the frame's smaller side.
std::optional<QImage> renderMenuBarDot(const QColor& color, const QSizeF& frame,
                                       double scale = mainScreenBackingScale());

// A cached gauge picture. A template is drawn by its shape alone, in the label's colour.
struct GaugeImage {
    QImage image;
    bool isTemplate = false;

    QSizeF sizePoints() const;
};

// Copies `image` with every pixel in `color`, keeping each pixel's coverage.
QImage tinted(const QImage& image, const QColor& color);
