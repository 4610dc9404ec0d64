/*
 * Finds the left edge of the tab band by walking the widget tree afresh on each call, so the
 * answer follows the present layout. tabBandMinX looks for a picker first and measures the wide
 * scroll views only when there is none. Both walks go through childWidgets and start below the
 * given view, which is never a candidate itself.
 */
#include "panel/tab_band.h"

#include "panel/segmented_tab_picker.h"

#include <QAbstractScrollArea>
#include <QWidget>

#include <algorithm>

namespace TabBand {

namespace {

QList<QWidget*> childWidgets(QWidget* view) {
    QList<QWidget*> list;
    for (QObject* child : view->children()) {
        // A dialog or popup can be a child in the tree yet is placed on the screen by itself, so
        // its contents do not count.
        if (auto* widget = qobject_cast<QWidget*>(child); widget != nullptr && !widget->isWindow())
            list.append(widget);
    }
    return list;
}

void collect(QWidget* view, double minimumWidth, QList<QAbstractScrollArea*>& found) {
    for (QWidget* child : childWidgets(view)) {
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(child);
            scroll != nullptr && scroll->width() >= minimumWidth) {
            found.append(scroll);
        }
        // Goes on below matches and misses alike: under a minimum of 300, a 280-wide scroll view
        // is left out but its children are still searched.
        collect(child, minimumWidth, found);
    }
}

double leftEdgeIn(QWidget* host, QWidget* view) {
    return view->mapTo(host, QPoint(0, 0)).x();
}

}  // namespace

SegmentedTabPicker* findSegmentedControl(QWidget* view) {
    for (QWidget* child : childWidgets(view)) {
        if (auto* picker = qobject_cast<SegmentedTabPicker*>(child)) return picker;
        if (auto* found = findSegmentedControl(child)) return found;
    }
    return nullptr;
}

QList<QAbstractScrollArea*> collectScrollViews(QWidget* view) {
    QList<QAbstractScrollArea*> found;
    if (view != nullptr) collect(view, 0, found);
    return found;
}

QList<QAbstractScrollArea*> collectWideScrollViews(QWidget* view) {
    QList<QAbstractScrollArea*> found;
    if (view != nullptr) collect(view, kWideScrollViewWidth, found);
    return found;
}

std::optional<double> tabBandMinX(QWidget* host) {
    if (host == nullptr) return std::nullopt;
    if (SegmentedTabPicker* picker = findSegmentedControl(host)) return leftEdgeIn(host, picker);
    std::optional<double> smallest;
    for (QAbstractScrollArea* scroll : collectWideScrollViews(host)) {
        const double x = leftEdgeIn(host, scroll);
        // Edges of 40, 16 and 24 give 16.
        smallest = smallest ? std::min(*smallest, x) : x;
    }
    return smallest;
}

}  // namespace TabBand
