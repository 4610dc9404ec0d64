/*
 * Paints the gauge from back to front: rim, level fill, bolt while charging, and the cap beside
 * the body. Positions derive from the body's rectangle, which is centred in the height that size()
 * reports, so a caller can reserve that size and pass its top-left corner as the origin.
 */
#include "alerts/mini_battery.h"

#include "ui/blur_layer.h"
#include "ui/palette.h"
#include "ui/symbols.h"

#include <QLinearGradient>

#include <algorithm>

namespace MiniBattery {

namespace {
constexpr double kFillTopOpacity = 0.9;
constexpr double kFillShadowOpacity = 0.55;
}  // namespace

QSizeF size(const Metrics& m) {
    return {m.body.width() + m.capGap + m.cap.width(), std::max(m.body.height(), m.cap.height())};
}

double fillWidth(qint64 percent, const Metrics& m) {
    const double level = static_cast<double>(std::clamp<qint64>(percent, 0, 100)) / 100.0;
    // With the default metrics 50 percent gives 9.75, while 10 percent would give 1.95 and is
    // raised to 2.5; even 0 percent keeps that sliver visible.
    return std::max(level * m.fullFillWidth, m.minimumFillWidth);
}

void paint(QPainter& painter, const QPointF& origin, qint64 percent, const QColor& accent, bool charging,
           const Metrics& m) {
    const double height = size(m).height();
    const QRectF body(QPointF(origin.x(), origin.y() + (height - m.body.height()) / 2), m.body);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // A pen straddles its outline, so the rectangle and its radius shrink by half the rim to keep
    // the stroke inside the body.
    const double half = m.rimWidth / 2;
    painter.setPen(QPen(Palette::islandGaugeRim, m.rimWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body.adjusted(half, half, -half, -half), m.bodyCornerRadius - half,
                            m.bodyCornerRadius - half);

    // The inset leaves the same gap on the left, above and below; by default a full fill of 19.5
    // leaves 1.75 on the right too, as 23 - 2 * 1.75 = 19.5.
    const QRectF fill(body.left() + m.inset, body.top() + m.inset, fillWidth(percent, m),
                      m.body.height() - 2 * m.inset);
    paintWithShadows(painter, fill, {{withOpacity(accent, kFillShadowOpacity), m.shadowRadius, QPointF()}},
                     [&](QPainter& p) {
                         QLinearGradient gradient(fill.topLeft(), fill.bottomLeft());
                         gradient.setColorAt(0, withOpacity(accent, kFillTopOpacity));
                         gradient.setColorAt(1, accent);
                         p.setPen(Qt::NoPen);
                         p.setBrush(gradient);
                         p.drawRoundedRect(fill, m.fillCornerRadius, m.fillCornerRadius);
                     });

    if (charging) {
        const QSizeF boltSize = Symbols::size(QStringLiteral("bolt.fill"), m.boltSize);
        QRectF bolt(QPointF(), boltSize);
        // Centred on the body alone, so the cap does not pull the bolt to the right.
        bolt.moveCenter(body.center());
        paintWithShadows(
            painter, bolt, {{Palette::islandBoltShadow, m.boltShadowRadius, QPointF()}},
            [&](QPainter& p) { Symbols::draw(p, QStringLiteral("bolt.fill"), bolt, Palette::islandText); });
    }

    const QRectF cap(body.right() + m.capGap, body.center().y() - m.cap.height() / 2, m.cap.width(),
                     m.cap.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::islandGaugeRim);
    painter.drawRoundedRect(cap, m.cap.width() / 2, m.cap.width() / 2);
    painter.restore();
}

}  // namespace MiniBattery
