#pragma once

#include "ui/dynamic_color.h"

#include <QPainter>
#include <QRectF>

// The desktop widget's thin charge bar: a capsule track across the whole space and a capsule fill
// from the leading edge, as long as the level and never shorter than the bar is tall, so an empty
// bar still shows a round dot. Shared with the desktop widget program.
struct LevelBar {
    qint64 percent = 0;  // clamped to 0…100
    DynamicColor tint;

    // The fill's width in a bar `width` × `height`: max(height, level × width ÷ 100).
    static double fillWidth(qint64 percent, double width, double height);

    void paint(QPainter& painter, const QRectF& bar, Appearance appearance) const;
};
