/*
 * Builds the liquid as one closed outline whose right side is a single quadratic curve.
 */
#include "alerts/liquid_shape.h"

#include <algorithm>
#include <cmath>

namespace LiquidShape {

QPainterPath path(double progress, const QSizeF& size) {
    const double level = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    const double width = level * size.width();
    // A width of 10 puts the control point 5 beyond the level; from 14 on it stays at 7.
    const double bulge = std::min(width * 0.5, kMaximumBulge);
    const double height = size.height();
    QPainterPath liquid;
    liquid.moveTo(0, 0);
    liquid.lineTo(width, 0);
    liquid.quadTo(width + bulge, height * 0.5, width, height);
    liquid.lineTo(0, height);
    liquid.closeSubpath();
    return liquid;
}

}  // namespace LiquidShape
