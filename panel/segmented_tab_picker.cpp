/*
 * Lays out and paints a row of tab buttons that share the widget's width. A resize runs
 * layOutItems, which takes one title size and a list of widths from fit and places the items;
 * painting reads those geometries back for the shadow and the separators. Clicks leave as
 * tabPicked, while setSelection marks the chosen item and repaints. The item list is built in the
 * order of the tab list, so an index in one serves for the other.
 */
#include "panel/segmented_tab_picker.h"

#include "platform/localization.h"
#include "ui/palette.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numeric>

namespace {

constexpr double kSeparatorOpacity = 0.14;
constexpr int kDefaultWidth = 368;

}  // namespace

SegmentedTabPicker::SegmentedTabPicker(const QList<PopoverView::Tab>& order, QWidget* parent)
    : TabSwitcher(parent), order_(order) {
    setAccessibleName(localized("Tabs"));
    setFixedHeight(static_cast<int>(kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const TabSwitcherItem::Style style{kSegmentRadius, Palette::tabPickerSelected};
    for (PopoverView::Tab tab : order_) {
        auto* item = new TabSwitcherItem(tab, style, this);
        // A click only reports the tab; selection_ moves when setSelection is called.
        connect(item, &QAbstractButton::clicked, this, [this, tab] { Q_EMIT tabPicked(tab); });
        items_.append(item);
    }
    if (!order_.isEmpty()) setSelection(order_.first());
}

void SegmentedTabPicker::setSelection(PopoverView::Tab tab) {
    selection_ = tab;
    for (TabSwitcherItem* item : items_) item->setSelected(item->tab() == tab);
    update();
}

QSize SegmentedTabPicker::sizeHint() const {
    return {kDefaultWidth, static_cast<int>(kHeight)};
}

// The constructor places no items: their geometry and title size come from here, and both can
// change with the width.
void SegmentedTabPicker::resizeEvent(QResizeEvent* event) {
    TabSwitcher::resizeEvent(event);
    layOutItems();
}

SegmentedTabPicker::Fit SegmentedTabPicker::fit(
    const QStringList& titles, double rowWidth,
    const std::function<double(const QString&, int)>& titleWidth) {
    if (titles.isEmpty()) return {};
    const auto count = static_cast<double>(titles.size());
    const QList<int> sizes = TabSwitcherItem::titlePixelSizes();
    const auto widthsAt = [&](int size) {
        QList<double> widths;
        for (const QString& title : titles) widths.append(titleWidth(title, size) + kTitleGap);
        return widths;
    };
    for (int size : sizes) {
        const QList<double> widths = widthsAt(size);
        // With a 364-pixel row and four titles a segment is 91 wide, so a longest title of 80 fits
        // with its gap (88), and one of 85 (93) sends the search on to the next size.
        if (*std::max_element(widths.begin(), widths.end()) <= rowWidth / count)
            return {size, QList<double>(titles.size(), rowWidth / count)};
    }
    // Shares of the row: each title with its gap, and the room left over spread alike.
    for (qsizetype index = 0; index < sizes.size(); ++index) {
        const QList<double> widths = widthsAt(sizes[index]);
        const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
        // The last size is taken even when its titles overflow the row; the spare room is then
        // negative and narrows every segment alike.
        if (total > rowWidth && index + 1 < sizes.size()) continue;
        // Widths of 150, 70 and 50 in a row of 300 leave 30, so each gains 10: 160, 80 and 60.
        const double spare = (rowWidth - total) / count;
        QList<double> shares;
        for (double width : widths) shares.append(width + spare);
        return {sizes[index], shares};
    }
    return {};
}

void SegmentedTabPicker::layOutItems() {
    if (items_.isEmpty()) return;
    QStringList titles;
    for (const TabSwitcherItem* item : items_) titles.append(item->text());
    const Fit fitted = fit(titles, width() - 2 * kInset);
    double left = kInset;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        items_[i]->setTitlePixelSize(fitted.titlePixelSize);
        items_[i]->setGeometry(QRectF(left, kInset, fitted.widths[i], height() - 2 * kInset).toRect());
        // The running edge stays unrounded, so rounding one item's rectangle does not shift the
        // next.
        left += fitted.widths[i];
    }
}

void SegmentedTabPicker::paintEvent(QPaintEvent*) {
    const Appearance appearance = ViewAppearance::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(track, Palette::tabPickerTrack.resolve(appearance));

    // A soft edge under the raised segment.
    const qsizetype selected = order_.indexOf(selection_);
    // A selection that is not in the order gives -1 and no shadow.
    if (selected >= 0 && selected < items_.size()) {
        QPainterPath shadow;
        shadow.addRoundedRect(QRectF(items_[selected]->geometry()).translated(0, 0.5), kSegmentRadius,
                              kSegmentRadius);
        painter.fillPath(shadow, Palette::tabPickerSelectedShadow.resolve(appearance));
    }

    QColor separator = SystemColors::label.resolve(appearance);
    separator.setAlphaF(static_cast<float>(separator.alphaF() * kSeparatorOpacity));
    for (qsizetype i = 1; i < items_.size(); ++i) {
        // Both edges of the selected segment go without a line: with segment 2 selected,
        // separators 2 and 3 are skipped.
        if (i == selected || i - 1 == selected) continue;
        const double x = items_[i]->geometry().left() - kSeparatorWidth / 2;
        painter.fillRect(QRectF(x, (height() - kSeparatorHeight) / 2, kSeparatorWidth, kSeparatorHeight),
                         separator);
    }
}
