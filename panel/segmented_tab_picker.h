#pragma once

#include "panel/tab_switcher.h"

#include <QList>

// The classic panel's tab switcher, in the manner of the desktop's segmented control: the full
// width of the column split into equal segments, the selected one raised on a light pill. The
// panel finds the tab band by looking for this control (see TabBand).
class SegmentedTabPicker : public TabSwitcher {
    Q_OBJECT

public:
    static constexpr double kHeight = 24;
    static constexpr double kInset = 2;
    static constexpr double kRadius = 7;
    static constexpr double kSegmentRadius = 5;
    static constexpr double kSeparatorWidth = 1;
    static constexpr double kSeparatorHeight = 12;

    SegmentedTabPicker(const QList<PopoverView::Tab>& order, QWidget* parent = nullptr);

    void setSelection(PopoverView::Tab tab) override;
    PopoverView::Tab selection() const { return selection_; }
    const QList<TabSwitcherItem*>& items() const { return items_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutItems();

    QList<PopoverView::Tab> order_;
    QList<TabSwitcherItem*> items_;
    PopoverView::Tab selection_ = PopoverView::Tab::ThisMac;
};
