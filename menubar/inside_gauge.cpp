/*
 * Paints the battery gauge from its percentage, charging state and tone. The sizes and colours
 * come from small const methods that share clampedPercent, so the fill, the digits and the cap
 * agree on one value. paint builds the body in a separate image, erases the digits there, and
 * copies the result to the caller's painter; the cap and the optional glyph are then drawn
 * directly beside it.
 */
#include "menubar/inside_gauge.h"

#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/symbols.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kFullPercent = 100;

// A rectangle whose right corners are rounded and left corners square.
QPainterPath capPath(const QRectF& rect, double radius) {
    // Each rounded corner is a quadratic curve with the square corner as its control point.
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.right() - radius, rect.top());
    path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + radius));
    path.lineTo(rect.right(), rect.bottom() - radius);
    path.quadTo(rect.bottomRight(), QPointF(rect.right() - radius, rect.bottom()));
    path.lineTo(rect.bottomLeft());
    path.closeSubpath();
    return path;
}

double deviceScale(const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    // The length of the transformed x axis gives the scale even under rotation. The lower bound
    // keeps it above zero, as paint sizes the layer with it.
    return std::max(std::hypot(device.m11(), device.m12()), 1e-3);
}

}  // namespace

qint64 InsideGauge::clampedPercent() const {
    return std::clamp<qint64>(percent.value_or(0), 0, kFullPercent);
}

double InsideGauge::fillWidth() const {
    if (!percent) return 0;
    // Half charge fills 13.5 of 27 points. At 5% the share would be 1.35, so the minimum of 2
    // applies; a reading of 0% shows that sliver too, unlike no reading.
    return std::max(kBodySize.width() * static_cast<double>(clampedPercent()) / 100.0, kLeastFillWidth);
}

double InsideGauge::numberPointSize() const {
    return clampedPercent() == kFullPercent ? kFullNumberPointSize : kNumberPointSize;
}

QColor InsideGauge::toneColor() const {
    return tone.value_or(Palette::black);
}

QSizeF InsideGauge::size() const {
    return QSizeF(showsGlyph() ? kWidthWithGlyph : kWidthWithoutGlyph, kBodySize.height());
}

void InsideGauge::paint(QPainter& painter, const QPointF& origin) const {
    const QColor base = toneColor();
    QColor track = base;
    // Multiplies the tone's own alpha, so a translucent tone gets a proportionally fainter track.
    track.setAlphaF(base.alphaF() * static_cast<float>(kTrackOpacity));

    // The body in a layer of its own, so the digits cut through the body only.
    const double scale = deviceScale(painter);
    // Sized in device pixels to stay sharp: at scale 2 the layer is 54 × 26. Rounding up keeps a
    // fractional edge from being cut off.
    QImage layer(QSize(static_cast<int>(std::ceil(kBodySize.width() * scale)),
                       static_cast<int>(std::ceil(kBodySize.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    // Leaves before anything reaches the caller's painter, so there is no cap or glyph without a
    // body.
    if (layer.isNull()) return;
    layer.fill(Qt::transparent);
    {
        QPainter body(&layer);
        body.setRenderHint(QPainter::Antialiasing);
        body.setRenderHint(QPainter::TextAntialiasing);
        body.scale(scale, scale);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), kBodySize), kBodyCornerRadius, kBodyCornerRadius);
        // Both fills are plain rectangles; the clip gives them the rounded corners.
        body.setClipPath(clip);
        body.fillRect(QRectF(QPointF(0, 0), kBodySize), track);
        body.fillRect(QRectF(0, 0, fillWidth(), kBodySize.height()), base);
        if (percent) {
            const QFont font = interfaceFont(numberPointSize(), QFont::Black);
            const QString number = QString::number(clampedPercent());
            const QFontMetricsF metrics(font);
            const double width = TabularText::width(font, number);
            // The baseline sits half the cap height below the middle: a cap height of 7 puts it at
            // 10, leaving 3 points above and below.
            const QPointF baseline((kBodySize.width() - width) / 2,
                                   (kBodySize.height() + metrics.capHeight()) / 2);
            // This mode removes what lies under the glyphs, so only the pen's alpha matters, not
            // its colour.
            body.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            body.setPen(Palette::black);
            TabularText::draw(body, font, baseline, number);
        }
    }
    // Set after the body is painted: that painter scales itself, and an earlier ratio would scale
    // it twice.
    layer.setDevicePixelRatio(scale);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(origin, kBodySize), layer);

    // The cap spans 28 to 30 and the glyph frame 31 to 39, which must match the two width
    // constants used by size().
    const double capX = origin.x() + kBodySize.width() + kSpacing;
    const QRectF cap(capX, origin.y() + (kBodySize.height() - kCapSize.height()) / 2, kCapSize.width(),
                     kCapSize.height());
    painter.setPen(Qt::NoPen);
    // The cap turns solid only at 100%.
    painter.setBrush(clampedPercent() == kFullPercent ? base : track);
    painter.drawPath(capPath(cap, kCapCornerRadius));

    if (showsGlyph()) {
        // Charging takes precedence when both flags are set.
        const QString symbol = charging ? "bolt.fill" : "powerplug.fill";
        const QRectF frame(cap.right() + kSpacing, origin.y(), kGlyphFrame.width(), kGlyphFrame.height());
        const QSizeF glyph = Symbols::size(symbol, charging ? kBoltPointSize : kPlugPointSize);
        const QRectF box(frame.center().x() - glyph.width() / 2, frame.center().y() - glyph.height() / 2,
                         glyph.width(), glyph.height());
        Symbols::draw(painter, symbol, box, base);
    }
    painter.restore();
}
