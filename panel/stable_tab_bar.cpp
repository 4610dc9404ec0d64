/*
 * Builds a fixed-size row of tab buttons whose widths are settled once, in the constructor, from
 * the measured titles. titlePixelSize picks the size shared by the titles, and tabWidths turns the
 * widths measured at that size into whole-pixel shares of the row. layOutItems places the items
 * with a gap for each separator, and painting fills those gaps. setSelection changes only the
 * marking, never the widths; clicks leave as tabPicked.
 */
#include "panel/stable_tab_bar.h"

#include "platform/localization.h"
#include "ui/palette.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numeric>

namespace {

constexpr double kSeparatorOpacity = 0.14;

}  // namespace

StableTabBar::StableTabBar(const QList<PopoverView::Tab>& order, QWidget* parent)
    : TabSwitcher(parent), order_(order), widths_(tabWidths(order)) {
    setAccessibleName(localized("Tabs"));
    setFixedSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    const TabSwitcherItem::Style style{kItemRadius, Palette::tabBarHighlight};
    // The same function supplies the size behind widths_, so the drawn titles match the widths
    // measured for them.
    const int titleSize = titlePixelSize(order_);
    for (PopoverView::Tab tab : order_) {
        auto* item = new TabSwitcherItem(tab, style, this);
        item->setTitlePixelSize(titleSize);
        connect(item, &QAbstractButton::clicked, this, [this, tab] { Q_EMIT tabPicked(tab); });
        items_.append(item);
    }
    if (!order_.isEmpty()) selection_ = order_.first();
    setSelection(selection_);
    // Places the items at once instead of waiting for a resize event, which Qt holds back while a
    // widget is hidden.
    layOutItems();
}

namespace {

// Five tabs have four separators between them: 368 - 4 - 4 leaves 360 pixels for the items.
double availableWidth(qsizetype count) {
    return StableTabBar::kWidth - 2 * StableTabBar::kInset -
           static_cast<double>(count - 1) * StableTabBar::kSeparatorWidth;
}

QList<double> paddedTitleWidths(const QList<PopoverView::Tab>& order, int pixelSize) {
    QList<double> natural;
    for (PopoverView::Tab tab : order)
        natural.append(TabSwitcherItem::titleWidth(PopoverView::title(tab), pixelSize) +
                       StableTabBar::kTitlePadding);
    return natural;
}

}  // namespace

int StableTabBar::titlePixelSize(const QList<PopoverView::Tab>& order) {
    const QList<int> sizes = TabSwitcherItem::titlePixelSizes();
    for (int size : sizes) {
        const QList<double> natural = paddedTitleWidths(order, size);
        if (std::accumulate(natural.begin(), natural.end(), 0.0) <= availableWidth(order.size())) return size;
    }
    // No size fits here, so tabWidths will squeeze the items below their padded title widths.
    return sizes.last();
}

QList<double> StableTabBar::tabWidths(const QList<PopoverView::Tab>& order) {
    return tabWidths(paddedTitleWidths(order, titlePixelSize(order)));
}

QList<double> StableTabBar::tabWidths(const QList<double>& naturalWidths) {
    if (naturalWidths.isEmpty()) return {};
    const double available = availableWidth(naturalWidths.size());
    const double total = std::accumulate(naturalWidths.begin(), naturalWidths.end(), 0.0);
    QList<double> widths;
    // Natural widths 60, 90 and 110 total 260 and share 362 pixels: 83.5, 125.3 and 153.2 become
    // 83, 125 and 153. Rounding down keeps the sum (361) within the row, and the lost pixel goes
    // to the centring margins. A zero total gives zero widths instead of a division by zero.
    for (double natural : naturalWidths)
        widths.append(total > 0 ? std::floor(natural / total * available) : 0);
    return widths;
}

// With item 2 selected, positions 2 and 3 are hidden, the two edges of that item. A selected index
// of -1 leaves the separators from position 1 on visible.
bool StableTabBar::separatorVisible(qsizetype position, qsizetype selected) {
    return position != selected && position - 1 != selected;
}

void StableTabBar::setSelection(PopoverView::Tab tab) {
    selection_ = tab;
    for (TabSwitcherItem* item : items_) item->setSelected(item->tab() == tab);
    update();
}

QSize StableTabBar::sizeHint() const {
    return {static_cast<int>(kWidth), static_cast<int>(kHeight)};
}

void StableTabBar::resizeEvent(QResizeEvent* event) {
    TabSwitcher::resizeEvent(event);
    layOutItems();
}

// The row is centred in the inset well: items and separators side by side with no spacing.
void StableTabBar::layOutItems() {
    // The clamp keeps an empty row from counting minus one separator.
    const double rowWidth = std::accumulate(widths_.begin(), widths_.end(), 0.0) +
                            static_cast<double>(std::max<qsizetype>(widths_.size() - 1, 0)) * kSeparatorWidth;
    double x = (width() - rowWidth) / 2;
    const double y = (height() - kItemHeight) / 2;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (i > 0) x += kSeparatorWidth;
        items_[i]->setGeometry(QRectF(x, y, widths_[i], kItemHeight).toRect());
        x += widths_[i];
    }
}

void StableTabBar::paintEvent(QPaintEvent*) {
    const Appearance appearance = ViewAppearance::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath well;
    well.addRoundedRect(QRectF(rect()), kWellRadius, kWellRadius);
    painter.fillPath(well, Palette::tabBarWell.resolve(appearance));

    const qsizetype selected = order_.indexOf(selection_);
    QColor separator = SystemColors::label.resolve(appearance);
    separator.setAlphaF(static_cast<float>(separator.alphaF() * kSeparatorOpacity));
    for (qsizetype i = 1; i < items_.size(); ++i) {
        if (!separatorVisible(i, selected)) continue;
        // Widths and gaps are whole pixels, so the items' left edges round alike and the pixel
        // just left of an item is the gap layOutItems kept.
        const double x = items_[i]->geometry().left() - kSeparatorWidth;
        painter.fillRect(QRectF(x, (height() - kSeparatorHeight) / 2, kSeparatorWidth, kSeparatorHeight),
                         separator);
    }
}
