#include "ui/rounded_shadow_effect.h"

#include <QBackingStore>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double deviceScale(const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    return std::max(std::hypot(device.m11(), device.m12()), 1e-3);
}

// Whole pixels of a side of `length` points that lie more than `keep` points from both its ends.
int middlePixels(double length, double keep, double scale) {
    return std::max(0, static_cast<int>(std::floor((length - 2 * keep) * scale)));
}

// `image` with its middle column repeated `extraX` more times and its middle row `extraY` more.
QImage widened(const QImage& image, int extraX, int extraY) {
    if (extraX == 0 && extraY == 0) return image;
    const int splitX = image.width() / 2;
    const int splitY = image.height() / 2;
    QImage wide(image.width() + extraX, image.height() + extraY, image.format());
    wide.setDevicePixelRatio(image.devicePixelRatio());
    for (int y = 0; y < wide.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y < splitY ? y : std::max(splitY, y - extraY)));
        auto* out = reinterpret_cast<QRgb*>(wide.scanLine(y));
        std::copy(in, in + splitX, out);
        std::fill(out + splitX, out + splitX + extraX, in[splitX]);
        std::copy(in + splitX, in + image.width(), out + splitX + extraX);
    }
    return wide;
}

}  // namespace

RoundedShadowEffect::RoundedShadowEffect(double cornerRadius, const Shadow& shadow, QWidget* widget)
    : QGraphicsEffect(widget), widget_(widget), cornerRadius_(cornerRadius), shadow_(shadow) {}

void RoundedShadowEffect::setColor(const QColor& color) {
    if (color == shadow_.color) return;
    shadow_.color = color;
    picture_ = QImage();
    update();
}

QRectF RoundedShadowEffect::boundingRectFor(const QRectF& rect) const {
    const double reach = BlurLayer::reach(shadow_.radius);
    return rect.united(rect.translated(shadow_.offset).adjusted(-reach, -reach, reach, reach));
}

QImage RoundedShadowEffect::picture(const QSizeF& size, double cornerRadius, const Shadow& shadow, double scale,
                                    QPointF* origin) {
    const double reach = BlurLayer::reach(shadow.radius);
    const QRectF area = QRectF(QPointF(shadow.offset), size).adjusted(-reach, -reach, reach, reach);
    *origin = area.topLeft();
    // Across the straight middle of the shape, beyond its corners and the blur's reach of them,
    // every row of the shadow is alike, and so is every column: only a shape that keeps that much
    // at either end is blurred, and its middle row and column are repeated to the full size, so the
    // blur costs the same for a tall card as for a small one. The left-out length is whole pixels,
    // so the edges fall on the pixels a blur of the full shape would give them.
    const double keep = cornerRadius + 2 * reach + 2 / scale;
    const int extraX = middlePixels(size.width(), keep, scale);
    const int extraY = middlePixels(size.height(), keep, scale);
    const QSizeF blurredSize(size.width() - extraX / scale, size.height() - extraY / scale);
    QImage image(std::max(1, static_cast<int>(std::ceil(area.width() * scale)) - extraX),
                 std::max(1, static_cast<int>(std::ceil(area.height() * scale)) - extraY),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter target(&image);
    target.translate(-area.topLeft());
    BlurLayer layer(target, QRectF(area.topLeft(), blurredSize + QSizeF(2 * reach, 2 * reach)));
    layer.painter().setPen(Qt::NoPen);
    layer.painter().setBrush(shadow.color);
    layer.painter().drawRoundedRect(QRectF(QPointF(shadow.offset), blurredSize), cornerRadius, cornerRadius);
    layer.blur(shadow.radius);
    layer.drawInto(target);
    target.end();
    return widened(image, extraX, extraY);
}

void RoundedShadowEffect::draw(QPainter* painter) {
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    if (shadow_.color.alpha() > 0 && !bounds.isEmpty()) {
        const double scale = deviceScale(*painter);
        if (picture_.isNull() || pictureSize_ != bounds.size() || picture_.devicePixelRatio() != scale) {
            picture_ = picture(bounds.size(), cornerRadius_, shadow_, scale, &pictureOrigin_);
            pictureSize_ = bounds.size();
        }
        painter->drawImage(bounds.topLeft() + pictureOrigin_, picture_);
    }
    if (paintsIntoBackingStore(*painter)) {
        // Only the part being repainted is drawn, straight over the kept shadow.
        drawSource(painter);
        return;
    }
    // QWidget::render() and grab() place a source drawn straight through their painter at twice
    // the widget's offset from the rendered widget: draw it from its own picture there.
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->drawPixmap(offset, source);
}

bool RoundedShadowEffect::paintsIntoBackingStore(const QPainter& painter) const {
    QBackingStore* store = widget_ != nullptr ? widget_->window()->backingStore() : nullptr;
    return store != nullptr && painter.device() == store->paintDevice();
}
