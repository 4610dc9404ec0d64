/*
 * Renders the gauges and a plain dot into transparent images for the menu bar, and recolours
 * finished images. Each renderer gets its canvas from blankImage, passes on its failure as an
 * empty result, and centres its drawing in the frame. Callers give sizes in points; the scale
 * decides the pixel count and is stored as the image's device pixel ratio.
 */
#include "menubar/menu_bar_image.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

constexpr double kScaleWithoutScreen = 2.0;

std::optional<QImage> blankImage(const QSizeF& frame, double scale) {
    if (frame.isEmpty() || scale <= 0) return std::nullopt;
    // Rounds up so the frame fits whole: 39 × 13 points at 1.25 needs 48.75 × 16.25 pixels and
    // gets 49 × 17.
    const QSize pixels(static_cast<int>(std::ceil(frame.width() * scale)),
                       static_cast<int>(std::ceil(frame.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    // With the ratio set, painters on this image work in points, which the centring in the
    // renderers depends on.
    image.setDevicePixelRatio(scale);
    return image;
}

}  // namespace

double mainScreenBackingScale() {
    // Offscreen rendering uses the fixed scale, so its output does not depend on a screen's ratio.
    if (QGuiApplication::platformName() == "offscreen") return kScaleWithoutScreen;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return kScaleWithoutScreen;
    return screen->devicePixelRatio();
}

std::optional<QImage> renderMenuBarImage(const InsideGauge& gauge, const QSizeF& frame, double scale) {
    auto image = blankImage(frame, scale);
    if (!image) return std::nullopt;
    QPainter painter(&*image);
    const QSizeF size = gauge.size();
    // A gauge larger than the frame gets a negative origin and is cropped evenly on both sides.
    gauge.paint(painter, QPointF((frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2));
    return image;
}

std::optional<QImage> renderMenuBarImage(const MiniGauge& gauge, Appearance appearance, const QSizeF& frame,
                                         double scale) {
    auto image = blankImage(frame, scale);
    if (!image) return std::nullopt;
    QPainter painter(&*image);
    const QSizeF extent = MiniGauge::kExtent;
    gauge.paint(painter,
                QPointF((frame.width() - extent.width()) / 2, (frame.height() - extent.height()) / 2),
                appearance);
    return image;
}

std::optional<QImage> renderMenuBarDot(const QColor& color, const QSizeF& frame, double scale) {
    auto image = blankImage(frame, scale);
    if (!image) return std::nullopt;
    QPainter painter(&*image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The shorter side sets the diameter, so the dot stays round in an oblong frame.
    const double diameter = std::min(frame.width(), frame.height());
    painter.drawEllipse(
        QRectF((frame.width() - diameter) / 2, (frame.height() - diameter) / 2, diameter, diameter));
    return image;
}

QSizeF GaugeImage::sizePoints() const {
    // Divides the pixels by the stored ratio: 78 × 26 pixels at ratio 2 are 39 × 13 points.
    return image.deviceIndependentSize();
}

QImage tinted(const QImage& image, const QColor& color) {
    // Painting on the copy detaches it, so the caller's image stays unchanged even if the format
    // already matched.
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&copy);
    // Keeps the image's alpha as a mask and replaces its colour, so cut-out digits stay holes and
    // a fainter track stays fainter.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), copy.deviceIndependentSize()), color);
    return copy;
}
