#pragma once

#include "panel/tab_switcher.h"

#include <QList>
#include <QStringList>

#include <functional>

// The classic panel's tab switcher, in the manner of the desktop's segmented control: the full
// width of the column split into equal segments, the selected one raised on a light pill. The
// panel finds the tab band by looking for this control (see TabBand).
//
// Every title is drawn in one size, with at least `kTitleGap` between neighbouring titles: equal
// segments at the largest size (13 pixels down to 80 % of it) at which the longest title fits its
// segment; where even the smallest does not (long titles of some languages), segments as wide as
// their titles' shares of the row, at the largest size whose titles and gaps fill at most the row.
class SegmentedTabPicker : public TabSwitcher {
    Q_OBJECT

public:
    static constexpr double kHeight = 24;
    static constexpr double kInset = 2;
    static constexpr double kRadius = 7;
    static constexpr double kSegmentRadius = 5;
    static constexpr double kSeparatorWidth = 1;
    static constexpr double kSeparatorHeight = 12;
    // The least room beside a title within its segment, both sides together.
    static constexpr double kTitleGap = 8;

    // The segments' widths along a row `rowWidth` wide and the one size of their titles.
    struct Fit {
        int titlePixelSize = TabSwitcherItem::kTitlePixelSize;
        QList<double> widths;

        bool operator==(const Fit&) const = default;
    };
    // `titleWidth` gives a title's width at a pixel size.
    static Fit fit(
        const QStringList& titles, double rowWidth,
        const std::function<double(const QString&, int)>& titleWidth = TabSwitcherItem::titleWidth);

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
