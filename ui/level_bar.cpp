/*
 * Paints a charge level as two capsules from the same left edge, a faint track and over it a
 * tinted fill whose length fillWidth() works out.
 */
#include "ui/level_bar.h"

#include "ui/system_colors.h"

#include <algorithm>

namespace {

constexpr double kTrackOpacity = 0.10;

void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& color) {
    const double radius = rect.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

}  // namespace

double LevelBar::fillWidth(qint64 percent, double width, double height) {
    const double level = static_cast<double>(std::clamp<qint64>(percent, 0, 100));
    // In a 200 by 8 bar, 50 gives 100, while 2 gives 4 and is raised to 8, a full circle.
    return std::max(height, level * width / 100.0);
}

void LevelBar::paint(QPainter& painter, const QRectF& bar, Appearance appearance) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillCapsule(painter, bar, withOpacity(SystemColors::label.resolve(appearance), kTrackOpacity));
    // Keeps the fill inside a bar narrower than it is tall.
    const double fill = std::min(bar.width(), fillWidth(percent, bar.width(), bar.height()));
    fillCapsule(painter, QRectF(bar.topLeft(), QSizeF(fill, bar.height())), tint.resolve(appearance));
    painter.restore();
}
