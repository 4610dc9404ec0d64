/*
 * Draws a small battery in layers: outline, level bar, cap, then the bolt or plug on top. paint
 * takes the bar from fillWidth and fillColor, and fillColor leaves the level bands to
 * menuBarLevelColor, which the dot icon also uses.
 */
#include "menubar/mini_gauge.h"

#include "menubar/menu_bar_label.h"
#include "ui/symbols.h"
#include "ui/palette.h"
#include "ui/system_colors.h"

#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qint64 kRedAtOrBelowPercent = 10;
constexpr qint64 kAmberAtOrBelowPercent = 20;

}  // namespace

DynamicColor menuBarLevelColor(qint64 percent) {
    if (percent <= kRedAtOrBelowPercent) return SystemColors::red;
    if (percent <= kAmberAtOrBelowPercent) return {Palette::trayGaugeAmber, Palette::trayGaugeAmber};
    return SystemColors::green;
}

double MiniGauge::fillWidth() const {
    if (!percent) return 0;
    const double fraction = static_cast<double>(std::clamp<qint64>(*percent, 0, 100)) / 100.0;
    // 50 % gives 9.5 points; 5 % would give 0.95 and is raised to 2, as is 0 %, so a known reading
    // always shows a bar.
    return std::max(kFullFillWidth * fraction, kLeastFillWidth);
}

DynamicColor MiniGauge::fillColor() const {
    if (!percent) return SystemColors::secondaryLabel;
    if (charging) return SystemColors::green;
    return menuBarLevelColor(*percent);
}

void MiniGauge::paint(QPainter& painter, const QPointF& origin, Appearance appearance) const {
    const QColor secondary = SystemColors::secondaryLabel.resolve(appearance);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The outline lies inside the body's frame.
    const QRectF body(origin, kBodySize);
    // A pen straddles its path, so the path moves in by half its width: the 22 point body is
    // traced 21 wide with a corner radius of 2.
    const double half = kOutlineWidth / 2;
    painter.setPen(QPen(secondary, kOutlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body.adjusted(half, half, -half, -half), kCornerRadius - half,
                            kCornerRadius - half);

    painter.setPen(Qt::NoPen);
    if (percent) {
        const QRectF fill(origin.x() + kFillInset, origin.y() + (kBodySize.height() - kFillHeight) / 2,
                          fillWidth(), kFillHeight);
        painter.setBrush(fillColor().resolve(appearance));
        painter.drawRoundedRect(fill, kFillCornerRadius, kFillCornerRadius);
    }

    // With the origin at 0 the cap spans 22.5 to 24, which leaves the gap beside the body.
    const QRectF cap(body.right() + kCapOffset - kCapSize.width(), body.center().y() - kCapSize.height() / 2,
                     kCapSize.width(), kCapSize.height());
    painter.setBrush(secondary);
    painter.drawRoundedRect(cap, kCapSize.width() / 2, kCapSize.width() / 2);

    if (charging || plugged) {
        // The bolt wins when both flags are set.
        const QString symbol = charging ? "bolt.fill" : "powerplug.fill";
        const QSizeF glyph = Symbols::size(symbol, charging ? kBoltPointSize : kPlugPointSize);
        const QRectF box(body.center().x() - glyph.width() / 2, body.center().y() - glyph.height() / 2,
                         glyph.width(), glyph.height());
        Symbols::draw(painter, symbol, box, Palette::white);
    }
    painter.restore();
}
