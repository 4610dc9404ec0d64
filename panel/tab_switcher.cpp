#include "panel/tab_switcher.h"

#include "ui/interface_font.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

TabSwitcherItem::TabSwitcherItem(PopoverView::Tab tab, const Style& style, QWidget* parent)
    : QAbstractButton(parent), tab_(tab), style_(style) {
    setCheckable(true);
    setText(PopoverView::title(tab));
    setFocusPolicy(Qt::TabFocus);
}

QFont TabSwitcherItem::titleFont(bool selected) {
    return interfaceFont(kTitlePixelSize, selected ? QFont::DemiBold : QFont::Medium);
}

void TabSwitcherItem::paintEvent(QPaintEvent*) {
    const Appearance appearance = ViewAppearance::of(this);
    const bool selected = isSelected();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath highlight;
        highlight.addRoundedRect(QRectF(rect()), style_.highlightRadius, style_.highlightRadius);
        painter.fillPath(highlight, style_.highlightFill.resolve(appearance));
    }
    QFont font = titleFont(selected);
    const double natural = QFontMetricsF(font).horizontalAdvance(text());
    if (natural > width() && natural > 0) {
        const double scale = std::max(style_.minimumScale, width() / natural);
        font.setPixelSize(std::max(1, qRound(kTitlePixelSize * scale)));
    }
    painter.setFont(font);
    painter.setPen((selected ? SystemColors::label : SystemColors::secondaryLabel).resolve(appearance));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
