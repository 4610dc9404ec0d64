#include "alerts/island_shadows.h"

#include <QPaintDevice>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The blur's standard deviation in pixels at the reduced resolution.
constexpr double kReducedSigmaPixels = 3;

}  // namespace

void paintRoundedShadows(QPainter& painter, const QRectF& rect, double cornerRadius,
                         const QList<Shadow>& shadows) {
    if (rect.isEmpty()) return;
    const double targetScale = painter.device()->devicePixelRatioF() * painter.worldTransform().m11();
    for (const Shadow& shadow : shadows) {
        if (shadow.color.alpha() == 0) continue;
        const double sigmaPoints = shadow.radius / 2;
        const double scale =
            sigmaPoints > 0 ? std::min(targetScale, kReducedSigmaPixels / sigmaPoints) : targetScale;
        const double reach = BlurLayer::reach(shadow.radius);
        const QRectF area = rect.translated(shadow.offset).adjusted(-reach, -reach, reach, reach);
        QImage image(QSize(static_cast<int>(std::ceil(area.width() * scale)),
                           static_cast<int>(std::ceil(area.height() * scale))),
                     QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) continue;
        image.fill(Qt::transparent);
        {
            QPainter silhouette(&image);
            silhouette.setRenderHint(QPainter::Antialiasing);
            silhouette.scale(scale, scale);
            silhouette.translate(-area.topLeft());
            silhouette.setPen(Qt::NoPen);
            silhouette.setBrush(shadow.color);
            silhouette.drawRoundedRect(rect.translated(shadow.offset), cornerRadius, cornerRadius);
        }
        const QImage blurred = BlurLayer::blurred(image, sigmaPoints * scale);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(area, blurred);
        painter.restore();
    }
}
