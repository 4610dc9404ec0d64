/*
 * Measures and paints a title with a detail wrapped beneath it; both jobs use the same fonts,
 * width and spacing, so the measured height is the room the text takes at that width.
 */
#include "ui/charger_line_text.h"

#include "ui/interface_font.h"
#include "ui/system_colors.h"

QFont ChargerLineText::titleFont() {
    return interfaceFont(kTitlePixelSize, QFont::Medium);
}

QFont ChargerLineText::detailFont() {
    return interfaceFont(kDetailPixelSize, QFont::Normal);
}

double ChargerLineText::height(double width) const {
    return WrappedText::height(titleFont(), title, width) + kSpacing + WrappedText::height(detailFont(), detail, width);
}

void ChargerLineText::paint(QPainter& painter, const QPointF& topLeft, double width, Appearance appearance) const {
    painter.save();
    painter.setPen(SystemColors::label.resolve(appearance));
    WrappedText::draw(painter, titleFont(), topLeft, width, title);
    // Must add up as `height` does, or the detail would leave the room measured for it.
    const double detailTop = topLeft.y() + WrappedText::height(titleFont(), title, width) + kSpacing;
    painter.setPen(SystemColors::secondaryLabel.resolve(appearance));
    WrappedText::draw(painter, detailFont(), QPointF(topLeft.x(), detailTop), width, detail);
    painter.restore();
}
