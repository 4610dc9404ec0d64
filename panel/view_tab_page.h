#pragma once

#include "panel/tab_page.h"

#include <functional>

// The page of a tab whose view lives in a lower layer and cannot be a page itself: the view fills
// the page, and hears whether the page is active (visible in the open panel).
class ViewTabPage : public TabPage {
    Q_OBJECT

public:
    // Takes `view`.
    ViewTabPage(QWidget* view, std::function<void(bool active)> activeChanged, QWidget* parent = nullptr);

    QWidget* view() const { return view_; }

protected:
    void activeChanged(bool active) override;

private:
    QWidget* view_;
    std::function<void(bool)> activeChanged_;
};
