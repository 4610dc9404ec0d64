#pragma once

#include <QWidget>

// The content of one panel tab. The panel tells it whether it is active (visible in an open
// panel), so that a tab runs its own timers and animations only then.
class TabPage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    bool isActive() const { return active_; }
    void setActive(bool active) {
        if (active == active_) return;
        active_ = active;
        activeChanged(active);
    }

protected:
    virtual void activeChanged(bool) {}

private:
    bool active_ = false;
};

// The page of a tab whose content is not built yet: nothing, no height of its own.
class EmptyTabPage : public TabPage {
    Q_OBJECT

public:
    using TabPage::TabPage;
    QSize sizeHint() const override { return {0, 0}; }
};
