#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The panel's fixed measures and the pure rules that place it and shape its backdrop. Qt's y axis
// points down: the arrow band is at the top of the panel, and "below the button" means a larger y.
namespace PanelGeometry {

constexpr double kPanelWidth = 400;
constexpr double kStablePanelHeight = 664;
// The band above the panel's body that holds the arrow; content starts below it.
constexpr double kArrowBand = 11;
constexpr double kArrowBaseWidth = 24;
// The arrow's centre keeps this far from the body's left and right ends.
constexpr double kArrowEdgeMargin = 24;
constexpr double kBodyCornerRadius = 12;
// Gap between the button's bottom edge and the panel's top.
constexpr double kGapBelowButton = 2;
// The panel keeps this far inside the screen's visible frame.
constexpr double kScreenMargin = 8;
// A classic panel whose content measures this or less opens at kClassicFallbackHeight.
constexpr double kClassicMinimumFitting = 100;
constexpr double kClassicFallbackHeight = 511;
// The classic panel follows its content's height once it differs by more than this.
constexpr double kFitThreshold = 0.5;
// Where the tab band's left edge belongs inside the hosted view, and how far it may stray.
constexpr double kTabBandInset = 16;
constexpr double kTabBandTolerance = 0.5;
// A leading constraint closer than this to its target is left alone.
constexpr double kLeadingChangeThreshold = 0.25;

struct Placement {
    QPointF origin;     // the panel's top-left corner, in global coordinates
    double arrowX = 0;  // the arrow tip, in the panel's own coordinates
    bool operator==(const Placement&) const = default;
};

// Centres a panel of `panelSize` under `button`, keeps it 8 inside `visibleFrame` on the right,
// then on the left (the left margin wins on a screen narrower than the panel), 2 below the button
// and never lower than 8 above the visible frame's bottom.
Placement place(const QRectF& button, const QRectF& visibleFrame, const QSizeF& panelSize);

// The classic panel's height for the hosted view's fitting height.
double classicPanelHeight(double fittingHeight);

// The arrow's centre for a body `width` wide: 24 from either end (the right end wins when the
// body is too narrow for both).
double clampedArrowX(double arrowX, double width);

// The backdrop's shape for a view `width` × `height`: a rounded body below the arrow band and,
// when the view is wider than two arrow margins, the arrow triangle with its tip on the top edge.
QPainterPath backdropShape(double width, double height, double arrowX);

// The hosting view's leading constant that brings a tab band measured at `tabBandX` (under a
// current constant `currentLeading`) to the inset; unchanged while it is within the tolerance.
double leadingTarget(double tabBandX, double currentLeading);

}  // namespace PanelGeometry
