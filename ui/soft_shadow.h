#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

// A blurred shadow of `color` under a rounded rectangle, spread over `blurRadius` and moved by
// `offset`: widening rings (`rings` of them, by default one every half point) whose corners grow
// with them and whose opacities add up to the shadow colour under the shape and fade to nothing
// `blurRadius` outside it.
inline void paintSoftShadow(QPainter& painter, const QRectF& rect, double cornerRadius, const QColor& color,
                            double blurRadius, const QPointF& offset, int rings = 0) {
    constexpr double kRingSpacing = 0.5;
    if (rings < 1) rings = std::max(1, static_cast<int>(std::ceil(blurRadius / kRingSpacing)));
    painter.save();
    painter.setPen(Qt::NoPen);
    QColor layer = color;
    layer.setAlphaF(static_cast<float>(color.alphaF() / rings));
    painter.setBrush(layer);
    for (int ring = rings; ring >= 1; --ring) {
        const double grow = blurRadius * ring / rings;
        const QRectF r = rect.translated(offset).adjusted(-grow, -grow, grow, grow);
        painter.drawRoundedRect(r, cornerRadius + grow, cornerRadius + grow);
    }
    painter.restore();
}

// The knobs' small shadow (radius 1, half a pixel down) under a capsule, in three rings.
inline void paintSoftShadow(QPainter& painter, const QRectF& capsule, const QColor& color) {
    constexpr double kOffsetY = 0.5;
    constexpr double kRadius = 1;
    constexpr int kRings = 3;
    paintSoftShadow(painter, capsule, std::min(capsule.width(), capsule.height()) / 2, color, kRadius,
                    QPointF(0, kOffsetY), kRings);
}
