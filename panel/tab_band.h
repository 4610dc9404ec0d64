#pragma once

#include <QList>

#include <optional>

class QAbstractScrollArea;
class QWidget;
class SegmentedTabPicker;

// Where the tab band really sits inside the view that hosts the panel's root view. The panel
// controller keeps that edge at its 16-pixel inset; the geometry probe reports it.
namespace TabBand {

// Scroll views this wide or wider stand for the tab band when there is no segmented picker.
constexpr double kWideScrollViewWidth = 300;

// The first segmented picker below `view`, depth-first (children in order, each child's own
// subtree before its next sibling).
SegmentedTabPicker* findSegmentedControl(QWidget* view);
// Every scroll view below `view`, depth-first.
QList<QAbstractScrollArea*> collectScrollViews(QWidget* view);
// The scroll views below `view` at least 300 wide, depth-first.
QList<QAbstractScrollArea*> collectWideScrollViews(QWidget* view);

// The left edge of the tab band in `host`'s coordinates: the segmented picker's, else the
// smallest left edge among the wide scroll views; nothing when neither exists.
std::optional<double> tabBandMinX(QWidget* host);

}  // namespace TabBand
