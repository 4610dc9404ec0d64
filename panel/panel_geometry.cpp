#include "panel/panel_geometry.h"

#include <algorithm>
#include <cmath>

namespace PanelGeometry {

Placement place(const QRectF& button, const QRectF& visibleFrame, const QSizeF& panelSize) {
    const double width = panelSize.width();
    const double height = panelSize.height();
    double x = button.center().x() - width / 2;
    x = std::min(x, visibleFrame.right() - width - kScreenMargin);
    if (x <= visibleFrame.left() + kScreenMargin) x = visibleFrame.left() + kScreenMargin;
    double y = button.bottom() + kGapBelowButton;
    const double lowestTop = visibleFrame.bottom() - kScreenMargin - height;
    if (y > lowestTop) y = lowestTop;
    return {QPointF(x, y), button.center().x() - x};
}

double classicPanelHeight(double fittingHeight) {
    if (fittingHeight > kClassicMinimumFitting) return fittingHeight + kArrowBand;
    return kClassicFallbackHeight;
}

double clampedArrowX(double arrowX, double width) {
    double x = arrowX;
    if (x <= kArrowEdgeMargin) x = kArrowEdgeMargin;
    return std::min(x, width - kArrowEdgeMargin);
}

QPainterPath backdropShape(double width, double height, double arrowX) {
    // The body fills the view below the arrow band; a view lower than the band has an empty body
    // at its bottom edge.
    const double bodyHeight = std::max(height - kArrowBand, 0.0);
    const double bodyTop = height - bodyHeight;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (bodyHeight > 0)
        path.addRoundedRect(QRectF(0, bodyTop, width, bodyHeight), kBodyCornerRadius, kBodyCornerRadius);
    if (width <= 2 * kArrowEdgeMargin) return path;
    const double tip = clampedArrowX(arrowX, width);
    QPainterPath arrow;
    arrow.moveTo(tip - kArrowBaseWidth / 2, bodyTop);
    arrow.lineTo(tip, 0);
    arrow.lineTo(tip + kArrowBaseWidth / 2, bodyTop);
    arrow.closeSubpath();
    path.addPath(arrow);
    return path;
}

double leadingTarget(double tabBandX, double currentLeading) {
    const double offset = kTabBandInset - tabBandX;
    if (std::abs(offset) > kTabBandTolerance) return offset + currentLeading;
    return currentLeading;
}

}  // namespace PanelGeometry
