/*
 * Paints the island's background as layers inside one rounded clip: an opaque-shape base, a faint
 * vertical shade, a sheen over the upper half, and the rim last so that the fills do not cover it.
 */
#include "alerts/notch_island_surface.h"

#include "ui/palette.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace NotchIslandSurface {

void paint(QPainter& painter, const QRectF& rect, double cornerRadius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    // Intersecting keeps a clip the caller has set already.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillRect(rect, Palette::islandBase);

    QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
    shade.setColorAt(0, Palette::islandGradientTop);
    shade.setColorAt(1, Palette::islandBase);
    // Multiplied into the current opacity, so a fade set by the caller still applies; the division
    // below undoes it for the sheen and rim.
    painter.setOpacity(painter.opacity() * kGradientOpacity);
    painter.fillRect(rect, shade);
    painter.setOpacity(painter.opacity() / kGradientOpacity);

    // The gradient ends at half height, and its transparent last colour continues below that.
    QLinearGradient sheen(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
    sheen.setColorAt(0, Palette::islandSheen);
    sheen.setColorAt(1, Qt::transparent);
    painter.fillRect(rect, sheen);

    // Moved inward by half its width, since the clip would cut off the outer half of the stroke.
    const double half = kRimWidth / 2;
    painter.setPen(QPen(Palette::islandRim, kRimWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), cornerRadius - half,
                            cornerRadius - half);
    painter.restore();
}

}  // namespace NotchIslandSurface
