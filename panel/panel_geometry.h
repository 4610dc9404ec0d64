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
// The arrow's base is centred at least this far from the body's left and right ends.
constexpr double kArrowEdgeMargin = 24;
// Its tip keeps this far from them: it leans out of the base's centre towards an item closer to
// the panel's end than the base can come (a tray icon in the screen's corner).
constexpr double kArrowTipEdgeMargin = 2;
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

// The panel's edge that carries the arrow, the one facing the status item.
enum class ArrowEdge { Top, Bottom, Left, Right };

struct Placement {
    QPointF origin;     // the panel's top-left corner, in global coordinates
    double arrowX = 0;  // the arrow tip along its edge, in the panel's own coordinates
    ArrowEdge edge = ArrowEdge::Top;
    QSizeF size;        // the window's size (placeNextTo)
    bool operator==(const Placement&) const = default;
};

// Centres a panel of `panelSize` under `button`, keeps it 8 inside `visibleFrame` on the right,
// then on the left (the left margin wins on a screen narrower than the panel), 2 below the button
// and never lower than 8 above the visible frame's bottom.
Placement place(const QRectF& button, const QRectF& visibleFrame, const QSizeF& panelSize);

// Where the arrow goes for a button: beside a panel at the left or right of the work area (the
// screen less the desktop's panels), above a button in the lower half of its screen, else below.
ArrowEdge edgeFor(const QRectF& button, const QRectF& workArea, const QRectF& screen);
// The window around a body of `bodySize`: the arrow band added on the arrow's edge.
QSizeF windowSize(const QSizeF& bodySize, ArrowEdge edge);
// The body's rectangle in a window of `windowSize`: all but the arrow band.
QRectF bodyRect(const QSizeF& windowSize, ArrowEdge edge);
// Places a panel whose body is `bodySize` next to `button` and out of every desktop panel: below
// or above it (as place(), kept within the work area), or beside it for a side panel, centred on
// the button and 8 inside the work area. The arrow points at the button's centre.
Placement placeNextTo(const QRectF& button, const QRectF& workArea, const QRectF& screen, const QSizeF& bodySize);

// The classic panel's height for the hosted view's fitting height.
double classicPanelHeight(double fittingHeight);

// The arrow's centre for a body `width` wide: 24 from either end (the right end wins when the
// body is too narrow for both).
double clampedArrowX(double arrowX, double width);

// The backdrop's shape for a view `width` × `height`: a rounded body beside the arrow band and,
// when the arrow's edge is longer than two arrow margins, the arrow triangle with its tip on that
// edge at `arrowX` along it (2 from either end) and its base centred at clampedArrowX.
QPainterPath backdropShape(double width, double height, double arrowX, ArrowEdge edge = ArrowEdge::Top);

// The hosting view's leading constant that brings a tab band measured at `tabBandX` (under a
// current constant `currentLeading`) to the inset; unchanged while it is within the tolerance.
double leadingTarget(double tabBandX, double currentLeading);

}  // namespace PanelGeometry
