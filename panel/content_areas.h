#pragma once

#include "panel/popover_view.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>

class SpringAnimation;
class TabScrollView;

// Builds the scroll view of one tab (its page inside), as a child of `parent`.
using TabScrollViewFactory = std::function<TabScrollView*(PopoverView::Tab tab, QWidget* parent)>;

// The classic panel's content: the selected tab's scroll view, 368 wide and as high as the root
// view makes it. A tab change slides the new view in from the side it lies on and the old one out
// the other side, both fading; while both are there, the reported height is the larger of theirs.
class ClassicContentArea : public QWidget {
    Q_OBJECT

public:
    ClassicContentArea(TabScrollViewFactory factory, PopoverView::Tab initial, QWidget* parent = nullptr);

    TabScrollView* current() const { return current_; }
    // The height to report: the largest among the views on screen.
    double contentHeight() const;
    bool isSliding() const { return outgoing_ != nullptr; }

    // Replaces the view by `tab`'s, sliding when `animated` (forward: the new one comes from the
    // right).
    void showTab(PopoverView::Tab tab, bool forward, bool animated);
    void setActive(bool active);

Q_SIGNALS:
    void contentHeightChanged(double height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(double progress);
    void finishSlide();
    TabScrollView* make(PopoverView::Tab tab);

    TabScrollViewFactory factory_;
    QPointer<TabScrollView> current_;
    QPointer<TabScrollView> outgoing_;
    QPointer<SpringAnimation> slide_;
    bool forward_ = true;
    bool active_ = false;
};

// The stable panel's content: six scroll views mounted side by side in display order, only the
// selected one shown (the others hidden, disabled and out of the accessibility tree). A view that
// stops being shown returns to its top, and so do all when the panel closes.
class StableContentArea : public QWidget {
    Q_OBJECT

public:
    StableContentArea(TabScrollViewFactory factory, PopoverView::Tab initial, QWidget* parent = nullptr);

    TabScrollView* viewport(PopoverView::Tab tab) const { return viewports_.value(tab); }
    PopoverView::Tab selected() const { return selected_; }

    void select(PopoverView::Tab tab);
    // Pages are active only while shown in an open panel.
    void setPopoverOpen(bool open);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateVisibility();

    QMap<PopoverView::Tab, TabScrollView*> viewports_;
    PopoverView::Tab selected_;
    bool popoverOpen_ = false;
};
