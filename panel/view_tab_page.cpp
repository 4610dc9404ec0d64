/*
 * Wraps a plain widget as a tab page and forwards activity changes to a callback, which may be
 * empty.
 */
#include "panel/view_tab_page.h"

#include <QVBoxLayout>

ViewTabPage::ViewTabPage(QWidget* view, std::function<void(bool active)> activeChanged, QWidget* parent)
    : TabPage(parent), view_(view), activeChanged_(std::move(activeChanged)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the view makes the page its parent, which then deletes it.
    layout->addWidget(view);
}

void ViewTabPage::activeChanged(bool active) {
    if (activeChanged_) activeChanged_(active);
}
