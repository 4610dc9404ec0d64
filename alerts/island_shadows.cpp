#include "alerts/island_shadows.h"

#include <QPaintDevice>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The blur's standard deviation in pixels at the reduced resolution.
constexpr double kReducedSigmaPixels = 3;
// Blurred pictures kept: the island's two shadows in both forms and the tile's glow.
constexpr qsizetype kKeptPictures = 8;

// One shadow's blurred silhouette, which depends only on the island's size and not on where it
// stands: an island that drops in, fades or stays on screen is drawn again from the kept picture.
struct Picture {
    QSizeF size;
    double cornerRadius = 0;
    QColor color;
    double radius = 0;
    QPointF offset;
    double targetScale = 1;
    QImage shown;  // blurred at a reduced scale, then scaled to the target's

    bool shows(const QSizeF& s, double corner, const Shadow& shadow, double at) const {
        return size == s && cornerRadius == corner && color == shadow.color && radius == shadow.radius &&
               offset == shadow.offset && targetScale == at;
    }
};

// The pictures blurred last, the latest first. Painting happens on the main thread alone.
QList<Picture>& keptPictures() {
    static QList<Picture> pictures;
    return pictures;
}

// The shadow's picture at `targetScale` pixels a point: blurred at `scale`, where its spread is a
// few pixels, then scaled up once, so drawing it copies pixels and scales nothing.
QImage blurredSilhouette(const QSizeF& size, double cornerRadius, const Shadow& shadow, double scale,
                         double targetScale) {
    QList<Picture>& kept = keptPictures();
    for (qsizetype index = 0; index < kept.size(); ++index) {
        if (!kept.at(index).shows(size, cornerRadius, shadow, targetScale)) continue;
        kept.move(index, 0);
        return kept.front().shown;
    }
    const double reach = BlurLayer::reach(shadow.radius);
    const QSizeF area = size + QSizeF(2 * reach, 2 * reach);
    QImage image(QSize(static_cast<int>(std::ceil(area.width() * scale)),
                       static_cast<int>(std::ceil(area.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    {
        QPainter silhouette(&image);
        silhouette.setRenderHint(QPainter::Antialiasing);
        silhouette.scale(scale, scale);
        silhouette.setPen(Qt::NoPen);
        silhouette.setBrush(shadow.color);
        silhouette.drawRoundedRect(QRectF(QPointF(reach, reach), size), cornerRadius, cornerRadius);
    }
    const double sigmaPoints = shadow.radius / 2;
    const QImage blurred = BlurLayer::blurred(image, sigmaPoints * scale);
    QImage shown(QSize(std::max(1, static_cast<int>(std::round(area.width() * targetScale))),
                       std::max(1, static_cast<int>(std::round(area.height() * targetScale)))),
                 QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    {
        QPainter scaled(&shown);
        scaled.setRenderHint(QPainter::SmoothPixmapTransform);
        scaled.drawImage(QRectF(shown.rect()), blurred, QRectF(blurred.rect()));
    }
    shown.setDevicePixelRatio(targetScale);
    kept.prepend({size, cornerRadius, shadow.color, shadow.radius, shadow.offset, targetScale, shown});
    if (kept.size() > kKeptPictures) kept.removeLast();
    return shown;
}

}  // namespace

void paintRoundedShadows(QPainter& painter, const QRectF& rect, double cornerRadius,
                         const QList<Shadow>& shadows) {
    if (rect.isEmpty()) return;
    const double targetScale = painter.device()->devicePixelRatioF() * painter.worldTransform().m11();
    if (!(targetScale > 0)) return;
    for (const Shadow& shadow : shadows) {
        if (shadow.color.alpha() == 0) continue;
        const double sigmaPoints = shadow.radius / 2;
        const double scale =
            sigmaPoints > 0 ? std::min(targetScale, kReducedSigmaPixels / sigmaPoints) : targetScale;
        const double reach = BlurLayer::reach(shadow.radius);
        const QRectF area = rect.translated(shadow.offset).adjusted(-reach, -reach, reach, reach);
        const QImage shown = blurredSilhouette(rect.size(), cornerRadius, shadow, scale, targetScale);
        if (shown.isNull()) continue;
        painter.drawImage(area.topLeft(), shown);
    }
}
