#include "ui/symbols.h"

#include "platform/localization.h"
#include "ui/blur_layer.h"
#include "ui/palette.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QSet>
#include <QSvgRenderer>

#include <algorithm>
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
    const QString path = filePath(name);
    auto svg = path.isEmpty() ? nullptr : std::make_shared<QSvgRenderer>(path);
    if (svg && !svg->isValid()) svg.reset();
    if (!svg) {
        qCWarning(lcSymbols, "no drawing for the symbol \"%s\"", qPrintable(name));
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

const QString kPrimaryGroup = QStringLiteral("primary");
const QString kSecondaryGroup = QStringLiteral("secondary");

// The drawing (or only its element `elementId`) rendered alone at the painter's resolution into
// `target`'s box and painted with `brush`, whose coordinates are the painter's: the drawings are
// black shapes, so only their coverage counts.
QImage coloured(QSvgRenderer& svg, const QString& elementId, const QRectF& target, const QBrush& brush,
                const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    const double scale = std::max(std::hypot(device.m11(), device.m12()), 1e-3);
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(target.width() * scale))),
                       std::max(1, static_cast<int>(std::ceil(target.height() * scale))));
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter shapePainter(&shape);
    shapePainter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(QPointF(0, 0), QSizeF(pixels));
    if (elementId.isEmpty()) {
        svg.render(&shapePainter, whole);
    } else {
        // An element is rendered into the box its own bounds take within the whole drawing.
        const QRectF view = svg.viewBoxF();
        const QRectF bounds = svg.transformForElement(elementId).mapRect(svg.boundsOnElement(elementId));
        const double sx = whole.width() / view.width();
        const double sy = whole.height() / view.height();
        svg.render(&shapePainter, elementId,
                   QRectF((bounds.left() - view.left()) * sx, (bounds.top() - view.top()) * sy,
                          bounds.width() * sx, bounds.height() * sy));
    }
    QBrush paint = brush;
    paint.setTransform(brush.transform() * QTransform::fromTranslate(-target.left(), -target.top()) *
                       QTransform::fromScale(scale, scale));
    shapePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    shapePainter.fillRect(shape.rect(), paint);
    shapePainter.end();
    shape.setDevicePixelRatio(scale);
    return shape;
}

// `coloured` for the drawing named `name` (or what `make` makes of it), kept while its size, scale
// and colour hold: a symbol is drawn again at every opening of the panel, and rendering the drawing
// is the costly part. A brush other than a plain colour is rendered each time.
QImage keptColoured(const QString& name, QSvgRenderer& svg, const QString& elementId, const QRectF& target,
                    const QBrush& brush, const QPainter& painter, const std::function<QImage()>& make = {}) {
    const auto fresh = [&] { return make ? make() : coloured(svg, elementId, target, brush, painter); };
    if (brush.style() != Qt::SolidPattern || !brush.transform().isIdentity()) return fresh();
    const QTransform device = painter.deviceTransform();
    const QString key = QStringLiteral("symbol %1 %2 %3 %4 %5 %6")
                            .arg(name, elementId, keyNumber(target.width()), keyNumber(target.height()),
                                 keyNumber(std::hypot(device.m11(), device.m12())))
                            .arg(brush.color().rgba64());
    return KeptPictures::image(key, fresh);
}

// Whether `name` can name a drawing: letters, digits, '.', '-' and '_', not starting with '.'. A
// name may come from a file (the widget's snapshot names each device's symbol), so one holding a
// path separator or "..", which could reach a file outside the folder, names no drawing: it draws
// the placeholder.
bool isSymbolName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
               c == QLatin1Char('-') || c == QLatin1Char('_');
    });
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

// Empty for a name that is no symbol name.
QString filePath(const QString& name) {
    if (!isSymbolName(name)) return QString();
    return Localization::resourceFolder() + "/symbols/" + name + ".svg";
}

bool exists(const QString& name) {
    const QString path = filePath(name);
    return !path.isEmpty() && QFile::exists(path);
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
    drawPalette(painter, name, box, color, {});
}

void drawPalette(QPainter& painter, const QString& name, const QRectF& box, const QBrush& primary,
                 const QBrush& secondary) {
    if (box.isEmpty()) return;
    QSvgRenderer* svg = renderer(name);
    if (svg == nullptr) {
        drawPlaceholder(painter, box);
        return;
    }
    const QRectF target = fitted(box, aspectRatio(name));
    const bool twoColours = svg->elementExists(kPrimaryGroup) && svg->elementExists(kSecondaryGroup);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (twoColours) {
        if (secondary.style() == Qt::NoBrush) {
            // Without a brush the inner group is cut out of the body, leaving the outline.
            painter.drawImage(
                target, keptColoured(name, *svg, QStringLiteral("outline"), target, primary, painter, [&] {
                    QImage body = coloured(*svg, kPrimaryGroup, target, primary, painter);
                    const QImage inner =
                        coloured(*svg, kSecondaryGroup, target, QBrush(Palette::black), painter);
                    QPainter cut(&body);
                    cut.setCompositionMode(QPainter::CompositionMode_DestinationOut);
                    cut.drawImage(QRectF(QPointF(0, 0), body.deviceIndependentSize()), inner);
                    cut.end();
                    return body;
                }));
        } else {
            painter.drawImage(target, keptColoured(name, *svg, kPrimaryGroup, target, primary, painter));
            painter.drawImage(target, keptColoured(name, *svg, kSecondaryGroup, target, secondary, painter));
        }
    } else {
        painter.drawImage(target, keptColoured(name, *svg, QString(), target, primary, painter));
    }
    painter.restore();
}

}  // namespace Symbols
