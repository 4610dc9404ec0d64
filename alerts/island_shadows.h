#pragma once

#include "ui/blur_layer.h"

#include <QList>
#include <QPainter>
#include <QRectF>

// The island's shadows: each is the rounded island's silhouette, blurred and moved. Wide, soft
// shadows hide any detail finer than a fraction of their radius, so each is blurred at a resolution
// where its spread is a few pixels and scaled up once; the island animates with them every frame.
// The pictures of the last few sizes are kept at the target's scale, so a frame that only moves or
// fades the island blurs and scales nothing: it copies the pictures.
void paintRoundedShadows(QPainter& painter, const QRectF& rect, double cornerRadius,
                         const QList<Shadow>& shadows);
