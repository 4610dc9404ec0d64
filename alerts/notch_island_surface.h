#pragma once

#include <QPainter>
#include <QRectF>

// The dark glass the island is drawn on: black under a grey-to-black gradient and a faint sheen at
// the top, inside a rounded rectangle with a faint rim.
namespace NotchIslandSurface {

constexpr double kGradientOpacity = 0.6;
constexpr double kRimWidth = 1;

void paint(QPainter& painter, const QRectF& rect, double cornerRadius);

}  // namespace NotchIslandSurface
