/*
 * Draws one tab's item and supplies the rules for its title size. A switcher can go through
 * titlePixelSizes from the largest down, compare titleWidth with its room, and give the chosen
 * size to its items. Painting then takes that stored size together with the checked state.
 */
#include "panel/tab_switcher.h"

#include "ui/interface_font.h"
#include "ui/kept_text.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

TabSwitcherItem::TabSwitcherItem(PopoverView::Tab tab, const Style& style, QWidget* parent)
    : QAbstractButton(parent), tab_(tab), style_(style) {
    // A click leaves the checked state alone, because nextCheckState does nothing; setSelected
    // changes it.
    setCheckable(true);
    setText(PopoverView::title(tab));
    setFocusPolicy(Qt::TabFocus);
}

void TabSwitcherItem::setTitlePixelSize(int pixelSize) {
    if (pixelSize == titlePixelSize_) return;
    titlePixelSize_ = pixelSize;
    update();
}

QFont TabSwitcherItem::titleFont(bool selected, int pixelSize) {
    return interfaceFont(pixelSize, selected ? QFont::DemiBold : QFont::Medium);
}

QList<int> TabSwitcherItem::titlePixelSizes() {
    QList<int> sizes;
    // 13 * 0.8 is 10.4, so the sizes are 13, 12 and 11; 10 falls below the limit.
    const double smallest = kTitlePixelSize * kMinimumTitleScale;
    for (int size = kTitlePixelSize; size >= smallest; --size) sizes.append(size);
    return sizes;
}

void TabSwitcherItem::focusInEvent(QFocusEvent* event) {
    event->accept();
}

double TabSwitcherItem::titleWidth(const QString& title, int pixelSize) {
    return MeasuredText::advance(titleFont(true, pixelSize), title);
}

void TabSwitcherItem::paintEvent(QPaintEvent*) {
    // Colours are resolved at each paint, so a changed appearance shows with the next repaint.
    const Appearance appearance = ViewAppearance::of(this);
    const bool selected = isSelected();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath highlight;
        highlight.addRoundedRect(QRectF(rect()), style_.highlightRadius, style_.highlightRadius);
        painter.fillPath(highlight, style_.highlightFill.resolve(appearance));
    }
    painter.setPen((selected ? SystemColors::label : SystemColors::secondaryLabel).resolve(appearance));
    KeptText::draw(painter, titleFont(selected, titlePixelSize_), QRectF(rect()),
                   Qt::AlignCenter | Qt::TextSingleLine, text());
}
