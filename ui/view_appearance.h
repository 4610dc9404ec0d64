#pragma once

#include "ui/dynamic_color.h"

#include <QEvent>

class QWidget;

// The appearance a view draws in, handed down the widget tree: a view asks for the appearance
// set on itself or its nearest ancestor. Views that were never given one draw light.
//
// A view that keeps colours resolved for its appearance (a shadow's colour, a palette, a picture)
// rebuilds them in one method, called from its `event()` whenever `changes(event)` holds, and
// never while painting:
//
//     bool MyView::event(QEvent* event) {
//         if (ViewAppearance::changes(event)) updateColors();
//         return QWidget::event(event);
//     }
namespace ViewAppearance {

// Sets the appearance on `root`, sends `root` and every widget below it an event of
// `changeEventType()`, and redraws them: each widget whose appearance is not the one it was last
// sent, so a tree set again, or moved, within the same appearance is told nothing more.
void set(QWidget* root, Appearance appearance);
Appearance of(const QWidget* widget);

// The event `set` sends down the tree, and, once an appearance was set, every widget below one
// that moves to another parent.
QEvent::Type changeEventType();
// Whether `event` may have given its widget another appearance: one set over it or a move to
// another parent (its own or an ancestor's).
bool changes(const QEvent* event);

}  // namespace ViewAppearance
