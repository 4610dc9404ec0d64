#include "panel/segmented_tab_picker.h"

#include "platform/localization.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const DynamicColor kTrackFill{grey(0.0, 0.06), grey(1.0, 0.10)};
const DynamicColor kSelectedFill{grey(1.0), grey(1.0, 0.24)};
const DynamicColor kSelectedShadow{grey(0.0, 0.12), grey(0.0, 0.30)};
constexpr double kSeparatorOpacity = 0.14;
constexpr int kDefaultWidth = 368;

}  // namespace

SegmentedTabPicker::SegmentedTabPicker(const QList<PopoverView::Tab>& order, QWidget* parent)
    : TabSwitcher(parent), order_(order) {
    setAccessibleName(localized("Tabs"));
    setFixedHeight(static_cast<int>(kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const TabSwitcherItem::Style style{kSegmentRadius, kSelectedFill};
    for (PopoverView::Tab tab : order_) {
        auto* item = new TabSwitcherItem(tab, style, this);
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

void SegmentedTabPicker::resizeEvent(QResizeEvent* event) {
    TabSwitcher::resizeEvent(event);
    layOutItems();
}

void SegmentedTabPicker::layOutItems() {
    if (items_.isEmpty()) return;
    const double inner = width() - 2 * kInset;
    const double segment = inner / static_cast<double>(items_.size());
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const double left = kInset + segment * static_cast<double>(i);
        items_[i]->setGeometry(QRectF(left, kInset, segment, height() - 2 * kInset).toRect());
    }
}

void SegmentedTabPicker::paintEvent(QPaintEvent*) {
    const Appearance appearance = ViewAppearance::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(track, kTrackFill.resolve(appearance));

    // A soft edge under the raised segment.
    const qsizetype selected = order_.indexOf(selection_);
    if (selected >= 0 && selected < items_.size()) {
        QPainterPath shadow;
        shadow.addRoundedRect(QRectF(items_[selected]->geometry()).translated(0, 0.5), kSegmentRadius,
                              kSegmentRadius);
        painter.fillPath(shadow, kSelectedShadow.resolve(appearance));
    }

    QColor separator = SystemColors::label.resolve(appearance);
    separator.setAlphaF(static_cast<float>(separator.alphaF() * kSeparatorOpacity));
    for (qsizetype i = 1; i < items_.size(); ++i) {
        if (i == selected || i - 1 == selected) continue;
        const double x = items_[i]->geometry().left() - kSeparatorWidth / 2;
        painter.fillRect(QRectF(x, (height() - kSeparatorHeight) / 2, kSeparatorWidth, kSeparatorHeight),
                         separator);
    }
}
