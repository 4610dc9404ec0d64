#include "ui/rounded_shadow_effect.h"

#include <QBackingStore>
#include <QEvent>
#include <QMutex>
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

// The middle is drawn in bands of this many rows of its pixel: an image blitted as it is, as the
// full picture was, is the quickest to blend.
constexpr int kMiddleBandRows = 32;

// An image of `width` by `height` pixels at `scale` pixels a point, its pixels unset; none when
// either side is empty.
QImage imageOf(int width, int height, double scale) {
    if (width <= 0 || height <= 0) return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    return image;
}

QImage transparentImage(const QSize& pixels, double scale) {
    QImage image = imageOf(pixels.width(), pixels.height(), scale);
    image.fill(Qt::transparent);
    return image;
}

// `in`, a row of the core, with its middle pixel repeated `extra` more times.
void widenRow(const QRgb* in, int width, int extra, QRgb* out) {
    const int split = width / 2;
    std::copy(in, in + split, out);
    std::fill(out + split, out + split + extra + 1, in[split]);
    std::copy(in + split + 1, in + width, out + split + extra + 1);
}

// Rows `from` to `to` of the core, each widened.
QImage widenedRows(const QImage& core, int from, int to, int extra) {
    QImage rows = imageOf(core.width() + extra, to - from, core.devicePixelRatio());
    for (int y = from; y < to; ++y)
        widenRow(reinterpret_cast<const QRgb*>(core.constScanLine(y)), core.width(), extra,
                 reinterpret_cast<QRgb*>(rows.scanLine(y - from)));
    return rows;
}

// Columns `from` to `to` of the core's middle row, repeated in `height` rows.
QImage repeatedRow(const QImage& core, int from, int to, int height) {
    QImage strip = imageOf(to - from, height, core.devicePixelRatio());
    const auto* in = reinterpret_cast<const QRgb*>(core.constScanLine(core.height() / 2));
    for (int y = 0; y < strip.height(); ++y)
        std::copy(in + from, in + to, reinterpret_cast<QRgb*>(strip.scanLine(y)));
    return strip;
}

// The shadow of a rounded rectangle of `blurredSize` (a shape's corners with only a little of its
// middle), blurred once and kept for every later card whose corners and shadow are alike: every
// tab builds its cards afresh when it is shown, and cards of any size but one corner radius share
// their corners. Only the most recent few are kept; each is a few dozen kilobytes.
QImage blurredCore(const QPointF& areaTopLeft, const QSizeF& blurredSize, const QSize& pixels, double cornerRadius,
                   const Shadow& shadow, double scale) {
    // The area's corner follows from the shadow's offset and radius, so it needs no place in the key.
    struct Key {
        QSizeF size;
        QSize pixels;
        double cornerRadius;
        QRgb color;
        double radius;
        QPointF offset;
        double scale;
        bool operator==(const Key&) const = default;
    };
    struct Core {
        Key key;
        QImage image;
    };
    constexpr qsizetype kKeptCores = 16;
    static QMutex mutex;
    static QList<Core> kept;
    const Key wanted{blurredSize, pixels, cornerRadius, shadow.color.rgba(), shadow.radius, shadow.offset, scale};
    {
        const QMutexLocker lock(&mutex);
        for (const Core& core : kept) {
            if (core.key == wanted) return core.image;
        }
    }
    const double reach = BlurLayer::reach(shadow.radius);
    const QSizeF area = blurredSize + QSizeF(2 * reach, 2 * reach);
    QImage image = transparentImage(pixels, scale);
    QPainter target(&image);
    target.translate(-areaTopLeft);
    BlurLayer layer(target, QRectF(areaTopLeft, area));
    layer.painter().setPen(Qt::NoPen);
    layer.painter().setBrush(shadow.color);
    layer.painter().drawRoundedRect(QRectF(QPointF(shadow.offset), blurredSize), cornerRadius, cornerRadius);
    layer.blur(shadow.radius);
    layer.drawInto(target);
    target.end();
    const QMutexLocker lock(&mutex);
    if (kept.size() >= kKeptCores) kept.removeFirst();
    kept.append({wanted, image});
    return image;
}

}  // namespace

StretchedShadow StretchedShadow::of(const QImage& core, int extraX, int extraY) {
    StretchedShadow shadow;
    shadow.core = core;
    shadow.extraX = extraX;
    shadow.extraY = extraY;
    if (core.isNull() || (extraX == 0 && extraY == 0)) return shadow;
    const int splitX = core.width() / 2;
    const int splitY = core.height() / 2;
    const int middleHeight = extraY + 1;
    shadow.top = widenedRows(core, 0, splitY, extraX);
    shadow.bottom = widenedRows(core, splitY + 1, core.height(), extraX);
    shadow.left = repeatedRow(core, 0, splitX, middleHeight);
    shadow.right = repeatedRow(core, splitX + 1, core.width(), middleHeight);
    shadow.middle = imageOf(extraX + 1, std::min(kMiddleBandRows, middleHeight), core.devicePixelRatio());
    shadow.middle.fill(core.pixel(splitX, splitY));
    return shadow;
}

void StretchedShadow::draw(QPainter& painter, const QPointF& at) const {
    if (core.isNull()) return;
    if (extraX == 0 && extraY == 0) {
        painter.drawImage(at, core);
        return;
    }
    // The bands above and below the middle row at full width, and across the middle's height the
    // parts left and right of the middle column, each where the full picture has them; the rest is
    // the middle pixel.
    const double scale = core.devicePixelRatio();
    const int splitX = core.width() / 2;
    const int splitY = core.height() / 2;
    const int middleHeight = extraY + 1;
    const auto point = [&](int x, int y) { return at + QPointF(x, y) / scale; };
    if (!top.isNull()) painter.drawImage(point(0, 0), top);
    if (!left.isNull()) painter.drawImage(point(0, splitY), left);
    if (!right.isNull()) painter.drawImage(point(splitX + extraX + 1, splitY), right);
    if (!bottom.isNull()) painter.drawImage(point(0, splitY + middleHeight), bottom);
    for (int y = 0; y < middleHeight; y += middle.height()) {
        const int rows = std::min(middle.height(), middleHeight - y);
        painter.drawImage(QRectF(point(splitX, splitY + y), QSizeF(middle.width(), rows) / scale), middle,
                          QRectF(0, 0, middle.width(), rows));
    }
}

QSize StretchedShadow::pixels() const {
    return {core.width() + extraX, core.height() + extraY};
}

bool KeptRoundedShadow::setColor(const QColor& color) {
    if (color == shadow_.color) return false;
    shadow_.color = color;
    picture_ = {};
    return true;
}

void KeptRoundedShadow::draw(QPainter& painter, const QRectF& shape) {
    if (shadow_.color.alpha() == 0 || shape.isEmpty()) return;
    const double scale = deviceScale(painter);
    if (picture_.core.isNull() || pictureSize_ != shape.size() || picture_.core.devicePixelRatio() != scale) {
        picture_ = RoundedShadowEffect::stretched(shape.size(), cornerRadius_, shadow_, scale, &pictureOrigin_);
        pictureSize_ = shape.size();
    }
    picture_.draw(painter, shape.topLeft() + pictureOrigin_);
}

RoundedShadowEffect::RoundedShadowEffect(double cornerRadius, const Shadow& shadow, QWidget* widget)
    : QGraphicsEffect(widget), widget_(widget), kept_(cornerRadius, shadow) {}

void RoundedShadowEffect::setColor(const QColor& color) {
    if (kept_.setColor(color)) update();
}

QRectF RoundedShadowEffect::boundingRectFor(const QRectF& rect) const {
    const Shadow& shadow = kept_.shadow();
    const double reach = BlurLayer::reach(shadow.radius);
    return rect.united(rect.translated(shadow.offset).adjusted(-reach, -reach, reach, reach));
}

StretchedShadow RoundedShadowEffect::stretched(const QSizeF& size, double cornerRadius, const Shadow& shadow,
                                               double scale, QPointF* origin) {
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
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(area.width() * scale)) - extraX),
                       std::max(1, static_cast<int>(std::ceil(area.height() * scale)) - extraY));
    return StretchedShadow::of(blurredCore(area.topLeft(), blurredSize, pixels, cornerRadius, shadow, scale), extraX,
                               extraY);
}

QImage RoundedShadowEffect::picture(const QSizeF& size, double cornerRadius, const Shadow& shadow, double scale,
                                    QPointF* origin) {
    const StretchedShadow pieces = stretched(size, cornerRadius, shadow, scale, origin);
    QImage image = transparentImage(pieces.pixels(), scale);
    QPainter painter(&image);
    pieces.draw(painter, QPointF(0, 0));
    return image;
}

void RoundedShadowEffect::draw(QPainter* painter) {
    kept_.draw(*painter, sourceBoundingRect(Qt::LogicalCoordinates));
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

RoundedShadowView::RoundedShadowView(QWidget* caster, double cornerRadius, const Shadow& shadow)
    : caster_(caster), kept_(cornerRadius, shadow) {
    setObjectName(QStringLiteral("roundedShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    caster_->installEventFilter(this);
    // Goes with the caster; deleted later, since its parent may be deleting its children.
    connect(caster_, &QObject::destroyed, this, [this] {
        caster_ = nullptr;
        hide();
        deleteLater();
    });
    follow();
}

void RoundedShadowView::setColor(const QColor& color) {
    if (kept_.setColor(color)) update();
}

void RoundedShadowView::follow() {
    QWidget* parent = caster_->parentWidget();
    if (parent != parentWidget()) setParent(parent);  // hidden by the move
    if (parent == nullptr) return;  // a window casts no shadow of this kind
    const QObjectList& siblings = parent->children();
    if (siblings.indexOf(this) + 1 != siblings.indexOf(caster_)) stackUnder(caster_);
    place();
    setVisible(!caster_->isHidden());
}

void RoundedShadowView::place() {
    const double reach = BlurLayer::reach(shadow().radius);
    const QRectF cast = QRectF(caster_->geometry()).translated(shadow().offset).adjusted(-reach, -reach, reach, reach);
    setGeometry(cast.toAlignedRect());
}

bool RoundedShadowView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == caster_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                place();
                break;
            case QEvent::ShowToParent:
            case QEvent::HideToParent:
            case QEvent::ZOrderChange:
            case QEvent::ParentChange:
                follow();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RoundedShadowView::paintEvent(QPaintEvent*) {
    if (caster_ == nullptr) return;
    QPainter painter(this);
    kept_.draw(painter, QRectF(caster_->geometry().translated(-pos())));
}
