/*
 * Finds a scroll view's key through Qt's object tree: install parents it there, and a lookup
 * climbs from the view itself through its parent widgets.
 */
#include "ui/reveal_in_scroll.h"

#include <QWidget>

namespace RevealInScroll {

void install(QWidget* scrollView, RevealInScrollKey* key) {
    if (scrollView == nullptr || key == nullptr) return;
    key->setParent(scrollView);
}

RevealInScrollKey* keyFor(const QWidget* view) {
    for (const QWidget* w = view; w != nullptr; w = w->parentWidget()) {
        // Direct children only, since a recursive search could return the key of a scroll view
        // nested elsewhere under this ancestor.
        if (auto* key = w->findChild<RevealInScrollKey*>(QString(), Qt::FindDirectChildrenOnly)) return key;
    }
    return nullptr;
}

void reveal(const QWidget* from, const QString& identifier) {
    if (auto* key = keyFor(from)) key->reveal(identifier);
}

}  // namespace RevealInScroll
