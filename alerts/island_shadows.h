#pragma once

#include "ui/blur_layer.h"

#include <QList>
#include <QPainter>
#include <QRectF>

// The island's shadows: each is the rounded island's silhouette, blurred and moved. Wide, soft
// shadows hide any detail finer than a fraction of their radius, so each is blurred at a resolution
// where its spread is a few pixels and drawn scaled up; the island animates with them every frame.
// The blurred pictures of the last few sizes are kept, so a frame that only moves or fades the
// island blurs nothing.
void paintRoundedShadows(QPainter& painter, const QRectF& rect, double cornerRadius,
                         const QList<Shadow>& shadows);
