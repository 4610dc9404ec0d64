#pragma once

#include <QBrush>
#include <QPainter>
#include <QRectF>

// Qt 6.4's raster engine hands a fill of 96 spans or more (a row or more each) to its thread pool
// and waits for the pool: for a fill as tall as a card, waking the threads costs more than sharing
// the work saves. Filled in bands of fewer rows, split on whole device rows, a rectangle gives the
// same pixels (each row is filled alone either way) without leaving this thread. Where the bands
// cannot be split on whole device rows exactly (a turned painter, a scale that does not map the
// splits back onto whole rows, whole sides over rows cut in part), the rectangle is filled whole.
void fillRectInBands(QPainter& painter, const QRectF& rect, const QBrush& brush);
