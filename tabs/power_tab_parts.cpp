/*
 * Measures and paints small widgets by hand, with no child widgets inside them. The sizes offered
 * to layouts come from the same fonts and symbols the paint handlers use, so the box and the
 * drawing agree. Colours are kept as DynamicColor and resolved against ViewAppearance while
 * painting, so a repaint is enough to pick up another appearance. The content setters return early
 * on equal input, then call updateGeometry for the layout and update for the pixels. Texts that
 * can wrap also answer heightForWidth once the layout knows their width.
 */
#include "tabs/power_tab_parts.h"

#include "ui/control_colors.h"
#include "ui/interface_font.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Rounds up, so a measured extent of 41.2 gets 42 whole pixels and its last fraction is not cut
// off.
int ceilInt(double value) {
    return static_cast<int>(std::ceil(value));
}

// Wide enough for a word or two before a wrapping text must break.
constexpr int kNarrowestWrappingWidth = 40;
constexpr double kHairline = 1;

}  // namespace

PowerTextLabel::PowerTextLabel(const QString& text, Style style, QWidget* parent)
    : QWidget(parent), text_(text), style_(std::move(style)) {
    setAccessibleName(text_);
    // A wrapping text takes the height its width needs (a fixed policy would hold it to one line).
    QSizePolicy policy(style_.wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                       style_.wraps ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    // The layout asks heightForWidth only when the policy carries this flag, so it must match
    // style_.wraps.
    policy.setHeightForWidth(style_.wraps);
    setSizePolicy(policy);
}

void PowerTextLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

// Hides QWidget::font, which is not virtual: a call through a QWidget pointer gets the widget's
// own font instead of this one.
QFont PowerTextLabel::font() const {
    return interfaceFont(style_.pixelSize, style_.weight);
}

// Tabular digits have their own advances, so measuring must take the same branch as paintEvent or
// right-aligned and centred texts would be misplaced.
double PowerTextLabel::textWidth() const {
    return style_.tabular ? TabularText::width(font(), text_) : QFontMetricsF(font()).horizontalAdvance(text_);
}

int PowerTextLabel::heightForWidth(int width) const {
    if (!style_.wraps) return sizeHint().height();
    return ceilInt(WrappedText::height(font(), text_, width));
}

// The whole text on one line, even for a wrapping label; the extra lines come from heightForWidth.
QSize PowerTextLabel::sizeHint() const {
    return {ceilInt(textWidth()), ceilInt(QFontMetricsF(font()).height())};
}

QSize PowerTextLabel::minimumSizeHint() const {
    if (!style_.wraps) return sizeHint();
    // A short text is not padded out: one 25 wide keeps a minimum of 25, one 200 wide may shrink
    // to 40.
    return {std::min(kNarrowestWrappingWidth, sizeHint().width()), sizeHint().height()};
}

void PowerTextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(style_.color.resolve(ViewAppearance::of(this)));
    const QFont f = font();
    // Wrapped text starts at the top left and fills the width; the alignment and baseline steps
    // below serve a single line only.
    if (style_.wraps) {
        WrappedText::draw(painter, f, QPointF(0, 0), width(), text_);
        return;
    }
    const double widthUsed = textWidth();
    double x = 0;
    if (style_.alignment & Qt::AlignRight) x = width() - widthUsed;
    if (style_.alignment & Qt::AlignHCenter) x = (width() - widthUsed) / 2;
    const QFontMetricsF metrics(f);
    // Centres the line's height, then drops by the ascent, because text is placed by its baseline:
    // in a 20 high label with height 16 and ascent 12 it lies at 14.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    if (style_.tabular) {
        TabularText::draw(painter, f, QPointF(x, baseline), text_);
        return;
    }
    painter.setFont(f);
    painter.drawText(QPointF(x, baseline), text_);
}

PowerSymbol::PowerSymbol(const QString& name, double pointSize, DynamicColor color, QWidget* parent)
    : QWidget(parent), name_(name), pointSize_(pointSize), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PowerSymbol::setSymbol(const QString& name, DynamicColor color) {
    // Both must match to skip the work, since the same symbol may come back in another colour.
    if (name == name_ && color == color_) return;
    name_ = name;
    color_ = std::move(color);
    updateGeometry();
    update();
}

QSize PowerSymbol::sizeHint() const {
    const QSizeF size = Symbols::size(name_, pointSize_);
    return {ceilInt(size.width()), ceilInt(size.height())};
}

void PowerSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Symbols::draw(painter, name_, QRectF(rect()), color_.resolve(ViewAppearance::of(this)));
}

AlertRowIcon::AlertRowIcon(const QString& symbol, DynamicColor tint, QWidget* parent)
    : QWidget(parent), symbol_(symbol), tint_(std::move(tint)) {
    setFixedSize(static_cast<int>(kSide), static_cast<int>(kSide));
    // The icon has no words of its own for assistive technology.
    setAccessibleName(QString());
}

void AlertRowIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor tint = tint_.resolve(ViewAppearance::of(this));
    QColor fill = tint;
    // Scales the tint's own alpha instead of replacing it: an opaque tint gives 0.16, a
    // half-transparent one 0.08.
    fill.setAlphaF(static_cast<float>(tint.alphaF() * kFillOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, kSide, kSide), kCornerRadius, kCornerRadius);
    const QSizeF glyph = Symbols::size(symbol_, kSymbolPointSize);
    // Centres the glyph in the 30-point tile; a glyph 14 wide starts at x = 8.
    const QRectF box(QPointF((kSide - glyph.width()) / 2, (kSide - glyph.height()) / 2), glyph);
    Symbols::draw(painter, symbol_, box, tint);
}

PowerDivider::PowerDivider(double leadingInset, QWidget* parent) : QWidget(parent), leadingInset_(leadingInset) {
    setFixedHeight(static_cast<int>(kHairline));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PowerDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the part right of the inset is filled; what lies left of it shows the parent.
    painter.fillRect(QRectF(leadingInset_, 0, width() - leadingInset_, kHairline),
                     SystemColors::separator.resolve(ViewAppearance::of(this)));
}

PowerLinkButton::PowerLinkButton(const QString& text, double pixelSize, QWidget* parent)
    : QAbstractButton(parent), pixelSize_(pixelSize) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PowerLinkButton::sizeHint() const {
    // Must use the same font as paintEvent, since the fixed policy gives the text exactly this
    // room.
    const QFontMetricsF metrics(interfaceFont(pixelSize_, QFont::Normal));
    return {ceilInt(metrics.horizontalAdvance(text())), ceilInt(metrics.height())};
}

void PowerLinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor color = ControlColors::accent.resolve(ViewAppearance::of(this));
    // A factor of 130 divides the colour's brightness by 1.3 while the button is held down.
    if (isDown()) color = color.darker(130);
    if (!isEnabled()) color.setAlphaF(static_cast<float>(color.alphaF() * ControlColors::kDisabledOpacity));
    const QFont font = interfaceFont(pixelSize_, QFont::Normal);
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    painter.drawText(QPointF(0, (height() - metrics.height()) / 2 + metrics.ascent()), text());
}

ChargerLineView::ChargerLineView(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChargerLineView::setLine(const ChargerLineText& line) {
    // Title and detail are the two parts compared, so a line equal in both causes no relayout or
    // repaint.
    if (line.title == line_.title && line.detail == line_.detail) return;
    line_ = line;
    setAccessibleName(line_.title);
    setAccessibleDescription(line_.detail);
    updateGeometry();
    update();
}

int ChargerLineView::heightForWidth(int width) const {
    return ceilInt(line_.height(width));
}

QSize ChargerLineView::sizeHint() const {
    // The wider of the two lines sets the width, so at its preferred size the detail fits without
    // wrapping; the height is then taken for that same width.
    const double width = std::max(QFontMetricsF(ChargerLineText::titleFont()).horizontalAdvance(line_.title),
                                  QFontMetricsF(ChargerLineText::detailFont()).horizontalAdvance(line_.detail));
    return {ceilInt(width), heightForWidth(ceilInt(width))};
}

QSize ChargerLineView::minimumSizeHint() const {
    // The height belongs to the narrowest width, where the detail wraps onto the most lines.
    return {kNarrowestWrappingWidth, heightForWidth(kNarrowestWrappingWidth)};
}

void ChargerLineView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    line_.paint(painter, QPointF(0, 0), width(), ViewAppearance::of(this));
}
