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

// The pixels of one axis of a stretched core, in three runs: the core's pixels before its middle
// one, the middle one repeated, and the rest.
struct Runs {
    int source[3];  // where each run starts in the core
    int length[3];  // its length in the core
    int target[3];  // where it starts drawn
    int drawn[3];   // its length drawn
};

Runs runs(int corePixels, int extra) {
    const int split = corePixels / 2;
    const int after = std::max(0, corePixels - split - 1);
    return {{0, split, split + 1}, {split, 1, after}, {0, split, split + 1 + extra}, {split, 1 + extra, after}};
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
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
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

void StretchedShadow::draw(QPainter& painter, const QPointF& at) const {
    if (core.isNull()) return;
    if (extraX == 0 && extraY == 0) {
        painter.drawImage(at, core);
        return;
    }
    // Nine pieces of the core, each drawn where the full picture would have it: the middle row and
    // column, alike all along, are drawn stretched.
    const double scale = core.devicePixelRatio();
    const Runs across = runs(core.width(), extraX);
    const Runs down = runs(core.height(), extraY);
    for (int row = 0; row < 3; ++row) {
        if (down.length[row] == 0) continue;
        for (int column = 0; column < 3; ++column) {
            if (across.length[column] == 0) continue;
            const QRectF target(at + QPointF(across.target[column], down.target[row]) / scale,
                                QSizeF(across.drawn[column], down.drawn[row]) / scale);
            const QRectF source(across.source[column], down.source[row], across.length[column], down.length[row]);
            painter.drawImage(target, core, source);
        }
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
    return {blurredCore(area.topLeft(), blurredSize, pixels, cornerRadius, shadow, scale), extraX, extraY};
}

QImage RoundedShadowEffect::picture(const QSizeF& size, double cornerRadius, const Shadow& shadow, double scale,
                                    QPointF* origin) {
    const StretchedShadow pieces = stretched(size, cornerRadius, shadow, scale, origin);
    QImage image(pieces.pixels(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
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
