#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

// The knobs' small shadow (radius 1, half a pixel down) under a capsule: a few widening rings
// whose opacities add up to the shadow colour under the shape and fade outwards.
inline void paintSoftShadow(QPainter& painter, const QRectF& capsule, const QColor& color) {
    constexpr double kOffsetY = 0.5;
    constexpr double kRadius = 1;
    constexpr int kRings = 3;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int ring = kRings; ring >= 1; --ring) {
        const double grow = kRadius * ring / kRings;
        QColor layer = color;
        layer.setAlphaF(static_cast<float>(color.alphaF() / kRings));
        const QRectF r = capsule.translated(0, kOffsetY).adjusted(-grow, -grow, grow, grow);
        const double radius = std::min(r.width(), r.height()) / 2;
        painter.setBrush(layer);
        painter.drawRoundedRect(r, radius, radius);
    }
    painter.restore();
}
