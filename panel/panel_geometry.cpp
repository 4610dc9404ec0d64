/*
 * Works out from plain rectangles and numbers where the panel goes and what outline it has.
 * placeNextTo picks the arrow's edge first, because the window's size depends on it, then
 * positions the window within the work area. The arrow position it returns is not clamped;
 * backdropShape limits it when drawing. No state is kept between calls.
 */
#include "panel/panel_geometry.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace PanelGeometry {

Placement place(const QRectF& button, const QRectF& visibleFrame, const QSizeF& panelSize) {
    const double width = panelSize.width();
    const double height = panelSize.height();
    // With a frame from 0 to 1920, a 400 wide panel and a button centred at 1900, x starts at 1700
    // and is pulled back to 1512; arrowX is then 388, still under the button's centre.
    double x = button.center().x() - width / 2;
    x = std::min(x, visibleFrame.right() - width - kScreenMargin);
    if (x <= visibleFrame.left() + kScreenMargin) x = visibleFrame.left() + kScreenMargin;
    double y = button.bottom() + kGapBelowButton;
    const double lowestTop = visibleFrame.bottom() - kScreenMargin - height;
    if (y > lowestTop) y = lowestTop;
    return {QPointF(x, y), button.center().x() - x};
}

ArrowEdge edgeFor(const QRectF& button, const QRectF& workArea, const QRectF& screen) {
    // The side tests come first, so a button wholly beside the work area gets a side arrow however
    // low it sits on the screen.
    if (button.right() <= workArea.left()) return ArrowEdge::Left;
    if (button.left() >= workArea.right()) return ArrowEdge::Right;
    if (button.center().y() > screen.center().y()) return ArrowEdge::Bottom;
    return ArrowEdge::Top;
}

namespace {

bool isVertical(ArrowEdge edge) {
    return edge == ArrowEdge::Top || edge == ArrowEdge::Bottom;
}

// `start` kept `kScreenMargin` inside [low, high - length]; the low end wins when both cannot hold.
double keptInside(double start, double length, double low, double high) {
    return std::max(std::min(start, high - length - kScreenMargin), low + kScreenMargin);
}

}  // namespace

QSizeF windowSize(const QSizeF& bodySize, ArrowEdge edge) {
    if (isVertical(edge)) return QSizeF(bodySize.width(), bodySize.height() + kArrowBand);
    return QSizeF(bodySize.width() + kArrowBand, bodySize.height());
}

QRectF bodyRect(const QSizeF& windowSize, ArrowEdge edge) {
    const QRectF all(QPointF(0, 0), windowSize);
    switch (edge) {
        case ArrowEdge::Top:
            return all.adjusted(0, kArrowBand, 0, 0);
        case ArrowEdge::Bottom:
            return all.adjusted(0, 0, 0, -kArrowBand);
        case ArrowEdge::Left:
            return all.adjusted(kArrowBand, 0, 0, 0);
        case ArrowEdge::Right:
            return all.adjusted(0, 0, -kArrowBand, 0);
    }
    return all;
}

Placement placeNextTo(const QRectF& button, const QRectF& workArea, const QRectF& screen, const QSizeF& bodySize) {
    const ArrowEdge edge = edgeFor(button, workArea, screen);
    const QSizeF size = windowSize(bodySize, edge);
    Placement placement;
    placement.edge = edge;
    placement.size = size;
    if (isVertical(edge)) {
        placement = place(button, workArea, size);
        // place() returns a fresh Placement with a default edge and no size, so both are set
        // again.
        placement.edge = edge;
        placement.size = size;
        // place() limits y only from below, so a window taller than the work area could start
        // above it; the top is enforced here.
        double y = placement.origin.y();
        if (edge == ArrowEdge::Top) {
            // Under the desktop's panel even when the host reports a point inside it.
            y = std::max(y, workArea.top());
        } else {
            // The window ends 2 above the button or at the work area's bottom, whichever is
            // higher. Button top 1050, work area bottom 1040 and height 664 give min(384, 376) =
            // 376.
            y = std::min(button.top() - kGapBelowButton - size.height(), workArea.bottom() - size.height());
            y = std::max(y, workArea.top() + kScreenMargin);
        }
        placement.origin.setY(y);
        return placement;
    }
    const double x = edge == ArrowEdge::Left ? std::max(button.right() + kGapBelowButton, workArea.left())
                                             : std::min(button.left() - kGapBelowButton - size.width(),
                                                        workArea.right() - size.width());
    const double y = keptInside(button.center().y() - size.height() / 2, size.height(), workArea.top(),
                                workArea.bottom());
    placement.origin = QPointF(x, y);
    // For a side arrow this is measured down from the window's top.
    placement.arrowX = button.center().y() - y;
    return placement;
}

double classicPanelHeight(double fittingHeight) {
    // A fitting height of 101 gives 112. At exactly 100 the fallback applies, as a whole window
    // height with no band added.
    if (fittingHeight > kClassicMinimumFitting) return fittingHeight + kArrowBand;
    return kClassicFallbackHeight;
}

double clampedArrowX(double arrowX, double width) {
    double x = arrowX;
    if (x <= kArrowEdgeMargin) x = kArrowEdgeMargin;
    return std::min(x, width - kArrowEdgeMargin);
}

QPainterPath backdropShape(double width, double height, double arrowX, ArrowEdge edge) {
    // Drawn as a top arrow, then mirrored or transposed onto its edge.
    switch (edge) {
        case ArrowEdge::Top:
            break;
        case ArrowEdge::Bottom:
            return QTransform(1, 0, 0, -1, 0, height).map(backdropShape(width, height, arrowX));
        case ArrowEdge::Left:
            // Swaps x and y, so width and height are passed swapped too; the right edge then
            // mirrors this result.
            return QTransform(0, 1, 1, 0, 0, 0).map(backdropShape(height, width, arrowX));
        case ArrowEdge::Right:
            return QTransform(-1, 0, 0, 1, width, 0).map(backdropShape(width, height, arrowX, ArrowEdge::Left));
    }
    // The body fills the view below the arrow band; a view lower than the band has an empty body
    // at its bottom edge.
    const double bodyHeight = std::max(height - kArrowBand, 0.0);
    const double bodyTop = height - bodyHeight;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (bodyHeight > 0)
        path.addRoundedRect(QRectF(0, bodyTop, width, bodyHeight), kBodyCornerRadius, kBodyCornerRadius);
    // Besides leaving out an arrow that has no room, this keeps the bounds of the clamp below in
    // order, which std::clamp requires.
    if (width <= 2 * kArrowEdgeMargin) return path;
    // For arrowX 388 and width 400 the base is centred at 376 and the tip stays at 388, so the
    // arrow leans right. Its base ends at 388, just where the 12 radius corner begins.
    const double base = clampedArrowX(arrowX, width);
    const double tip = std::clamp(arrowX, kArrowTipEdgeMargin, width - kArrowTipEdgeMargin);
    QPainterPath arrow;
    arrow.moveTo(base - kArrowBaseWidth / 2, bodyTop);
    arrow.lineTo(tip, 0);
    arrow.lineTo(base + kArrowBaseWidth / 2, bodyTop);
    arrow.closeSubpath();
    path.addPath(arrow);
    return path;
}

double leadingTarget(double tabBandX, double currentLeading) {
    // The measured position already includes the current leading, so the correction is added to
    // it. A band at 22 under leading 0 gives -6; measured again at 16, it keeps -6.
    const double offset = kTabBandInset - tabBandX;
    if (std::abs(offset) > kTabBandTolerance) return offset + currentLeading;
    return currentLeading;
}

}  // namespace PanelGeometry
