/*
 * Draws the mug icon from a frame alone: layOut turns the frame into two boxes and a stroke width,
 * then paint strokes steamPath inside the steam box and draws the symbol in the mug box.
 */
#include "tabs/steaming_mug.h"

#include "ui/dynamic_color.h"
#include "ui/symbols.h"

#include <algorithm>

namespace SteamingMug {

namespace {

constexpr double kStrandAt[] = {0.3, 0.7};
constexpr double kBulge = 0.26;        // of the box's width
constexpr double kBulgeHeight = 0.34;  // of the box's height

QRectF centredBox(QPointF centre, double width, double height) {
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

}  // namespace

SteamingMugLayout layOut(const QRectF& frame) {
    const double s = std::min(frame.width(), frame.height());
    const QPointF centre = frame.center();
    // The shorter side sets the scale and the centre is the anchor. A 40 by 20 frame gives s = 20,
    // so the mug is 15.6 square with its centre 2.2 below the middle, and the spare width stays
    // empty at both sides.
    SteamingMugLayout layout;
    layout.mug = centredBox(centre + QPointF(0, kMugDrop * s), kMugSide * s, kMugSide * s);
    layout.steam = centredBox(centre - QPointF(0, kSteamRise * s), kSteamWidth * s, kSteamHeight * s);
    layout.steamLineWidth = kSteamLine * s;
    return layout;
}

QPainterPath steamPath(const QRectF& box) {
    QPainterPath path;
    const double w = box.width();
    const double h = box.height();
    for (double f : kStrandAt) {
        const double x = box.left() + f * w;
        path.moveTo(x, box.bottom());
        // The two control points lie on opposite sides of x, which gives the S shape; the curve is
        // pulled towards them without reaching them.
        path.cubicTo(QPointF(x - kBulge * w, box.bottom() - kBulgeHeight * h),
                     QPointF(x + kBulge * w, box.top() + kBulgeHeight * h), QPointF(x, box.top()));
    }
    return path;
}

void paint(QPainter& painter, const QRectF& frame, const QColor& color, std::optional<QColor> steam) {
    const SteamingMugLayout layout = layOut(frame);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(steam.value_or(withOpacity(color, kSteamOpacity)), layout.steamLineWidth, Qt::SolidLine,
             Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // With a brush left set by the caller, drawPath would also fill the area between each open
    // strand and its chord.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(steamPath(layout.steam));
    Symbols::draw(painter, QStringLiteral("mug.fill"), layout.mug, color);
    painter.restore();
}

}  // namespace SteamingMug
