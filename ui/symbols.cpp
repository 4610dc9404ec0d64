#include "ui/symbols.h"

#include "platform/localization.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QSet>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace Symbols {

namespace {

Q_LOGGING_CATEGORY(lcSymbols, "app.brightwell.symbols")

// Loaded drawings by name; an entry without a renderer marks a name that has no valid drawing.
QHash<QString, std::shared_ptr<QSvgRenderer>>& loaded() {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    return cache;
}

QSvgRenderer* renderer(const QString& name) {
    auto& cache = loaded();
    auto found = cache.constFind(name);
    if (found != cache.constEnd()) return found->get();
    auto svg = std::make_shared<QSvgRenderer>(filePath(name));
    if (!svg->isValid()) {
        qCWarning(lcSymbols, "no drawing for the symbol \"%s\"", qPrintable(name));
        svg.reset();
    }
    cache.insert(name, svg);
    return svg.get();
}

QRectF fitted(const QRectF& box, double aspect) {
    QSizeF size(box.height() * aspect, box.height());
    if (size.width() > box.width()) size = QSizeF(box.width(), box.width() / aspect);
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

void drawPlaceholder(QPainter& painter, const QRectF& box) {
    constexpr double kLineWidth = 1.0;
    const QColor magenta(255, 0, 255);
    painter.save();
    painter.setPen(QPen(magenta, kLineWidth));
    painter.setBrush(Qt::NoBrush);
    const QRectF r = box.adjusted(kLineWidth / 2, kLineWidth / 2, -kLineWidth / 2, -kLineWidth / 2);
    painter.drawRect(r);
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomLeft());
    painter.restore();
}

}  // namespace

QString filePath(const QString& name) {
    return Localization::resourceFolder() + "/symbols/" + name + ".svg";
}

bool exists(const QString& name) {
    return QFile::exists(filePath(name));
}

double aspectRatio(const QString& name) {
    QSvgRenderer* svg = renderer(name);
    if (svg == nullptr) return 1.0;
    const QRectF view = svg->viewBoxF();
    if (view.height() <= 0 || view.width() <= 0) return 1.0;
    return view.width() / view.height();
}

QSizeF size(const QString& name, double pointSize) {
    return QSizeF(pointSize * aspectRatio(name), pointSize);
}

void draw(QPainter& painter, const QString& name, const QRectF& box, const QColor& color) {
    if (box.isEmpty()) return;
    QSvgRenderer* svg = renderer(name);
    if (svg == nullptr) {
        drawPlaceholder(painter, box);
        return;
    }
    const QRectF target = fitted(box, aspectRatio(name));
    // Render the shape alone at device resolution, then colour it: the drawings are black
    // shapes, so only their coverage counts.
    const QTransform device = painter.deviceTransform();
    const double scale = std::max(std::hypot(device.m11(), device.m12()), 1e-3);
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(target.width() * scale))),
                       std::max(1, static_cast<int>(std::ceil(target.height() * scale))));
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter shapePainter(&shape);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        svg->render(&shapePainter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        shapePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shapePainter.fillRect(shape.rect(), color);
    }
    shape.setDevicePixelRatio(scale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, shape);
    painter.restore();
}

}  // namespace Symbols
