/*
 * Draws a timeline entry as a finished card. paint() lays the gradient and the battery view into a
 * rounded clip on any painter, and render() runs the same paint() over a new image, so a window
 * and a picture file get the same drawing. Both take their dimensions from size().
 */
#include "widget/widget_card.h"

#include "ui/palette.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>

namespace WidgetCard {

QSizeF size(WidgetFamily family) {
    return family == WidgetFamily::Medium ? QSizeF(364, 170) : QSizeF(170, 170);
}

QColor backgroundTop(Appearance appearance) {
    return Palette::widgetCardTop.resolve(appearance);
}

QColor backgroundBottom(Appearance appearance) {
    return Palette::widgetCardBottom.resolve(appearance);
}

void paint(QPainter& painter, const QPointF& origin, const BatteryEntry& entry, Appearance appearance) {
    const QRectF frame(origin, size(entry.family));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    // Intersecting keeps a clip the caller had already set; restore() below brings that one back.
    painter.setClipPath(shape, Qt::IntersectClip);
    QLinearGradient background(frame.topLeft(), frame.bottomLeft());
    background.setColorAt(0, backgroundTop(appearance));
    background.setColorAt(1, backgroundBottom(appearance));
    painter.fillRect(frame, background);

    BatteryWidgetView::Inputs inputs;
    inputs.snapshot = entry.snapshot;
    inputs.mac = entry.mac;
    inputs.date = entry.date;
    inputs.family = entry.family;
    // The padding comes off every side, which leaves the view 332 × 138 points in a medium card
    // and 138 × 138 in a small one.
    BatteryWidgetView::paint(painter, frame.adjusted(kPadding, kPadding, -kPadding, -kPadding), inputs, appearance);
    painter.restore();
}

QImage render(const BatteryEntry& entry, Appearance appearance, double scale) {
    const QSizeF points = size(entry.family);
    // Rounded up so that a fractional scale cuts nothing off; at scale 2 a medium card takes 728 ×
    // 340 pixels.
    QImage image(QSize(static_cast<int>(std::ceil(points.width() * scale)),
                       static_cast<int>(std::ceil(points.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    // Set before the painter is opened, so that paint() can go on working in points.
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, and paint() leaves the corners untouched, so they must
    // be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QPointF(0, 0), entry, appearance);
    painter.end();
    return image;
}

}  // namespace WidgetCard
