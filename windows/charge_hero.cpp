/*
 * Draws a battery in two stages: layOut turns a frame size and a fill into rectangles and radii,
 * and paint moves the painter to the frame's corner and draws those pieces from back to front.
 * Keeping the geometry apart lets it be worked out without a painter. Both go through drawnFill,
 * so an odd fill cannot stretch the bar beyond its limits.
 */
#include "windows/charge_hero.h"

#include "tabs/app_icon_view.h"
#include "ui/dynamic_color.h"
#include "ui/palette.h"
#include "ui/soft_shadow.h"
#include "ui/symbols.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace ChargeHero {

namespace {

// Fractions of the frame's height.
constexpr double kBodyCorner = 0.32;
constexpr double kBarInset = 0.14;
constexpr double kBarCorner = 0.26;
constexpr double kBarMinimumWidth = 0.4;
constexpr double kBarTrailingRoom = 0.5;  // the width less this much is the bar's full length
constexpr double kBolt = 0.5;
constexpr double kTerminalWidth = 0.1;
constexpr double kTerminalHeight = 0.34;
constexpr double kTerminalGap = 0.02;

constexpr double kShadowOpacity = 0.25;
// Unlike the fractions above, the shadow's radius and drop are not multiplied by the height.
constexpr double kShadowRadius = 24;
constexpr double kShadowDrop = 14;

const QString kBoltSymbol = QStringLiteral("bolt.fill");

// Takes the dark variant whatever the appearance, so the bar looks the same in both.
QColor barTop() {
    return Palette::greenGradientTop.dark;
}
QColor barBottom() {
    return Palette::greenGradientBottom.dark;
}

}  // namespace

double drawnFill(double fill) {
    // Tested first because std::clamp would hand a NaN straight back.
    if (std::isnan(fill)) return 0;
    return std::clamp(fill, 0.0, 1.0);
}

Layout layOut(const QSizeF& size, double fill) {
    const double w = size.width();
    const double h = size.height();
    Layout layout;
    layout.body = QRectF(0, 0, w, h);
    layout.bodyCornerRadius = kBodyCorner * h;
    // In a 200 by 100 frame a fill of 0.5 gives (200 - 50) × 0.5 = 75. An empty battery gives 0,
    // which is raised to the minimum of 40 so that a stub of the bar remains.
    const double barWidth = std::max((w - kBarTrailingRoom * h) * drawnFill(fill), kBarMinimumWidth * h);
    layout.bar = QRectF(kBarInset * h, kBarInset * h, barWidth, h - 2 * kBarInset * h);
    layout.barCornerRadius = kBarCorner * h;
    layout.boltPointSize = kBolt * h;
    const QSizeF bolt = Symbols::size(kBoltSymbol, layout.boltPointSize);
    layout.bolt = QRectF((w - bolt.width()) / 2, (h - bolt.height()) / 2, bolt.width(), bolt.height());
    const double terminalHeight = kTerminalHeight * h;
    // In that same frame the terminal runs from x = 202 to 212, so the caller must leave space to
    // the right of the frame.
    layout.terminal =
        QRectF(w + kTerminalGap * h, (h - terminalHeight) / 2, kTerminalWidth * h, terminalHeight);
    return layout;
}

void paint(QPainter& painter, const QRectF& frame, double fill) {
    const Layout layout = layOut(frame.size(), fill);
    painter.save();
    painter.translate(frame.topLeft());
    painter.setPen(Qt::NoPen);

    paintSoftShadow(painter, layout.body, layout.bodyCornerRadius,
                    withOpacity(Palette::shadow, kShadowOpacity), kShadowRadius, QPointF(0, kShadowDrop));
    painter.setBrush(Palette::chargeHeroBody);
    painter.drawPath(AppIconView::continuousRoundedRect(layout.body, layout.bodyCornerRadius));

    QLinearGradient bar(layout.bar.topLeft(), layout.bar.bottomLeft());
    bar.setColorAt(0, barTop());
    bar.setColorAt(1, barBottom());
    painter.setBrush(bar);
    painter.drawPath(AppIconView::continuousRoundedRect(layout.bar, layout.barCornerRadius));

    // The bolt has the body's colour, so it reads as cut out of the bar and must be drawn after
    // it.
    Symbols::draw(painter, kBoltSymbol, layout.bolt, Palette::chargeHeroBody);

    painter.setBrush(Palette::chargeHeroTerminal);
    // Half the width as radius rounds the terminal's ends fully.
    const double capsule = layout.terminal.width() / 2;
    painter.drawRoundedRect(layout.terminal, capsule, capsule);
    painter.restore();
}

}  // namespace ChargeHero
