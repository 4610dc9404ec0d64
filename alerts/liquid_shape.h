#pragma once

#include <QPainterPath>
#include <QSizeF>

// The liquid of a card's battery tile: it fills from the left edge to `progress` of the width, and
// its right-hand surface bulges outward (its control point up to 7 points beyond, half the width
// while the liquid is narrower than 14), so the surface reaches up to 3.5 points past the level.
namespace LiquidShape {

constexpr double kMaximumBulge = 7;

// `progress` below 0 or not a number counts as 0, above 1 as 1. The path starts at (0, 0).
QPainterPath path(double progress, const QSizeF& size);

}  // namespace LiquidShape
