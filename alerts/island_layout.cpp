/*
 * Takes the island's size from the layer of its current face and centres layers on a given
 * rectangle.
 */
#include "alerts/island_layout.h"

QSizeF IslandLayout::sizeThatFits(const QList<QSizeF>& layers) const {
    if (layers.isEmpty()) return QSizeF(0, 0);
    if (expanded || layers.size() == 1) return layers.first();
    return layers.at(1);
}

QList<QRectF> IslandLayout::placeLayers(const QRectF& bounds, const QList<QSizeF>& layers) {
    QList<QRectF> placed;
    for (const QSizeF& size : layers) {
        QRectF rect(QPointF(), size);
        // A layer larger than `bounds` sticks out equally on opposite sides.
        rect.moveCenter(bounds.center());
        placed.append(rect);
    }
    return placed;
}
