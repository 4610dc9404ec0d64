/*
 * Draws a capsule-shaped push button and decides which clicks land on it. Painting and hit testing
 * build the same outline from the widget's rectangle, and size hint and painting measure with the
 * same font and gap, so a change to one side must be matched in the other.
 */
#include "tabs/panel_prominent_button.h"

#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/view_appearance.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    // Half the shorter side makes the ends full semicircles: 200 by 28 gives a radius of 14.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QFont titleFont() {
    return interfaceFont(PanelProminentButton::kTextPixelSize, QFont::Medium);
}

}  // namespace

PanelProminentButton::PanelProminentButton(const QString& title, const QString& symbol, DynamicColor fill,
                                           QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), fill_(std::move(fill)) {
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PanelProminentButton::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    const QSizeF glyph = Symbols::size(symbol_, kTextPixelSize);
    const double width = 2 * kHorizontalPadding + glyph.width() + kSymbolGap + metrics.horizontalAdvance(text());
    // Text lower than 28 leaves the height at 28; a taller font raises it.
    const double height = std::max(kMinimumHeight, metrics.height());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

QSize PanelProminentButton::minimumSizeHint() const {
    // Only the padding counts, so a layout may squeeze the button narrower than its content.
    return {static_cast<int>(2 * kHorizontalPadding), sizeHint().height()};
}

bool PanelProminentButton::hitButton(const QPoint& position) const {
    // The rectangle's corners don't press: at 28 high, (0, 0) lies about 19.8 from the end's
    // centre (14, 14), beyond the radius of 14.
    return capsule(QRectF(rect())).contains(QPointF(position));
}

void PanelProminentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Set before any drawing, as it scales every later call, the veil and title included.
    painter.setOpacity(drawnOpacity());
    const QPainterPath shape = capsule(QRectF(rect()));
    painter.fillPath(shape, fill_.resolve(ViewAppearance::of(this)));
    if (isDown()) painter.fillPath(shape, withOpacity(Palette::black, kPressedVeilOpacity));

    const QColor foreground = withOpacity(Palette::black, kForegroundOpacity);
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const QSizeF glyph = Symbols::size(symbol_, kTextPixelSize);
    const double contentWidth = glyph.width() + kSymbolGap + metrics.horizontalAdvance(text());
    // Negative when the content is wider than the button, which then loses both ends equally.
    const double left = (width() - contentWidth) / 2;
    Symbols::draw(painter, symbol_, QRectF(QPointF(left, (height() - glyph.height()) / 2), glyph), foreground);
    painter.setFont(font);
    painter.setPen(foreground);
    // drawText takes the baseline, hence the ascent added to the centred top.
    painter.drawText(QPointF(left + glyph.width() + kSymbolGap, (height() - metrics.height()) / 2 + metrics.ascent()),
                     text());
}
