/*
 * Paints a widget into a transparent image without showing it, and saves images as PNG, creating
 * missing folders first.
 */
#include "platform/render.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <cmath>

QImage renderToImage(QWidget* widget, double scale) {
    if (widget == nullptr || scale <= 0) return {};
    // A widget that was never shown may be neither polished nor laid out; without these two steps
    // its children could be painted at stale positions.
    widget->ensurePolished();
    if (widget->layout() != nullptr) widget->layout()->activate();
    const QSize points = widget->size();
    // Rounded up so that a partial pixel at the edge is kept: 101 points at scale 1.5 give 151.5,
    // hence 152 pixels.
    const QSize pixels(static_cast<int>(std::ceil(points.width() * scale)),
                       static_cast<int>(std::ceil(points.height() * scale)));
    if (pixels.isEmpty()) return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage has uninitialised pixels, and DrawChildren alone paints no window background
    // over them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

bool writePng(const QImage& image, const QString& path) {
    if (image.isNull()) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}
