#pragma once

#include "panel/tab_switcher.h"

#include <QList>

// The stable panel's tab switcher: one row of equally tall items whose widths come from their
// titles, on a rounded well 368 × 24, with 1-pixel separators between neighbours. The widths are
// measured with the selected (semibold) title for every tab, so the selection never moves an item.
// Titles too long for the row at 13 pixels are all drawn one size smaller, down to 80 %, never one
// alone.
class StableTabBar : public TabSwitcher {
    Q_OBJECT

public:
    static constexpr double kWidth = 368;
    static constexpr double kHeight = 24;
    static constexpr double kInset = 2;
    static constexpr double kItemHeight = 20;
    static constexpr double kSeparatorWidth = 1;
    static constexpr double kSeparatorHeight = 12;
    static constexpr double kTitlePadding = 12;  // added to each title's width
    static constexpr double kWellRadius = 8;
    static constexpr double kItemRadius = 6;

    StableTabBar(const QList<PopoverView::Tab>& order, QWidget* parent = nullptr);

    // The item widths for `order`, from their titles' widths in semibold of `titlePixelSize`.
    static QList<double> tabWidths(const QList<PopoverView::Tab>& order);
    // The largest title size (13 pixels down to 80 % of it) at which the titles, each with its
    // padding, fill at most the row; the smallest when none does.
    static int titlePixelSize(const QList<PopoverView::Tab>& order);
    // Each item's share of the 364 − (n − 1) pixels left for items, rounded down.
    static QList<double> tabWidths(const QList<double>& naturalWidths);
    // Whether the separator left of the item at `position` shows under `selected`.
    static bool separatorVisible(qsizetype position, qsizetype selected);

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
    QList<double> widths_;
    QList<TabSwitcherItem*> items_;
    PopoverView::Tab selection_ = PopoverView::Tab::ThisMac;
};
