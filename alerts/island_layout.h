#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

// The island's two faces stacked on each other: the island is exactly as large as its current face
// (the first layer when expanded, the second otherwise), and both layers stay centred on it while
// its size animates between them.
struct IslandLayout {
    bool expanded = true;

    // The size of the current face; zero without layers.
    QSizeF sizeThatFits(const QList<QSizeF>& layers) const;
    // Each layer at its own size, centred in `bounds`.
    static QList<QRectF> placeLayers(const QRectF& bounds, const QList<QSizeF>& layers);
};
