#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

// The pill's small battery gauge: an outlined body with the level's fill in the accent, a cap,
// and a bolt while charging. Hidden from accessibility (the pill speaks for it).
namespace MiniBattery {

struct Metrics {
    QSizeF body{23, 11.5};
    double bodyCornerRadius = 3.6;
    double rimWidth = 1;
    double inset = 1.75;
    double fillCornerRadius = 1.9;
    double fullFillWidth = 19.5;
    double minimumFillWidth = 2.5;
    double shadowRadius = 2.5;
    double boltSize = 7.5;
    double boltShadowRadius = 1;
    double capGap = 1.25;
    QSizeF cap{1.6, 4.2};
};

// Body, gap and cap.
QSizeF size(const Metrics& m = {});
// The fill's width for a percent (0-100; beyond counts as the nearest end).
double fillWidth(qint64 percent, const Metrics& m = {});
// Draws the gauge with its top-left corner at `origin`.
void paint(QPainter& painter, const QPointF& origin, qint64 percent, const QColor& accent, bool charging,
           const Metrics& m = {});

}  // namespace MiniBattery
