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
    const QRectF shape(QPointF(shadow.offset), size);
    const double reach = BlurLayer::reach(shadow.radius);
    const QRectF area = shape.adjusted(-reach, -reach, reach, reach);
    *origin = area.topLeft();
    QImage image(std::max(1, static_cast<int>(std::ceil(area.width() * scale))),
                 std::max(1, static_cast<int>(std::ceil(area.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter target(&image);
    target.translate(-area.topLeft());
    BlurLayer layer(target, area);
    layer.painter().setPen(Qt::NoPen);
    layer.painter().setBrush(shadow.color);
    layer.painter().drawRoundedRect(shape, cornerRadius, cornerRadius);
    layer.blur(shadow.radius);
    layer.drawInto(target);
    target.end();
    return image;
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
