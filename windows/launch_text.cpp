/*
 * Measures and draws wrapped blocks of text. size and draw both prepare the text with
 * withLineBreaks and run it through the same layOut, so a block takes up the height that was
 * measured for it. The fonts come from interfaceFont, sized by the style table or by an explicit
 * number.
 */
#include "windows/launch_text.h"

#include "ui/interface_font.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace LaunchText {

namespace {

// The desktop's text styles in points.
constexpr double kTitle2 = 17;
constexpr double kTitle3 = 15;
constexpr double kHeadline = 13;
constexpr double kBody = 13;
constexpr double kCallout = 12;
constexpr double kSubheadline = 11;
constexpr double kCaption = 10;
constexpr double kCaption2 = 10;

const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");

// Lays the block out; returns the widest line and the total height.
QSizeF layOut(QTextLayout& layout, const Block& block) {
    QTextOption option(block.alignment);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.setFont(block.font);
    double y = 0;
    double widest = 0;
    bool first = true;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Spacing goes between lines only: three lines of height 16 with a spacing of 2 make 52.
        if (!first) y += block.lineSpacing;
        first = false;
        line.setLineWidth(std::max(0.0, block.width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // Word wrap does not break a single word that is too long, so a line can be wider than the
    // block; the result is capped at the block's width.
    return {std::min(widest, block.width), y};
}

QString withLineBreaks(const QString& text) {
    // QTextLayout handles a single paragraph and does not break at a newline, so newlines become
    // line separators, which it does break at.
    QString copy = text;
    copy.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return copy;
}

}  // namespace

double pixelSize(Style style) {
    switch (style) {
        case Style::title2:
            return kTitle2;
        case Style::title3:
            return kTitle3;
        case Style::headline:
            return kHeadline;
        case Style::body:
            return kBody;
        case Style::callout:
            return kCallout;
        case Style::subheadline:
            return kSubheadline;
        case Style::caption:
            return kCaption;
        case Style::caption2:
            return kCaption2;
    }
    return kBody;
}

QFont font(Style style) {
    // Headline and body have the same size, so the bold weight is what tells them apart.
    return font(style, style == Style::headline ? QFont::Bold : QFont::Normal);
}

QFont font(Style style, QFont::Weight weight) {
    return interfaceFont(pixelSize(style), weight);
}

QFont sized(double pixelSize, QFont::Weight weight) {
    return interfaceFont(pixelSize, weight);
}

QFont withEmoji(QFont font) {
    QStringList families = font.families();
    // Added at the end, as a fallback: families are tried in order, and an emoji font placed first
    // would also supply the digits.
    if (!families.contains(kEmojiFamily)) families.append(kEmojiFamily);
    font.setFamilies(families);
    return font;
}

QSizeF size(const Block& block) {
    // Empty text still takes the height of one line, although draw paints nothing for it.
    if (block.text.isEmpty()) return {0, lineHeight(block.font)};
    QTextLayout layout(withLineBreaks(block.text));
    return layOut(layout, block);
}

void draw(QPainter& painter, const Block& block, const QPointF& topLeft, const QColor& color) {
    if (block.text.isEmpty()) return;
    QTextLayout layout(withLineBreaks(block.text));
    layOut(layout, block);
    painter.save();
    painter.setPen(color);
    // Alignment works within the block's full width, so topLeft is the corner of the whole block
    // and not of the narrower size measured for it.
    layout.draw(&painter, topLeft);
    painter.restore();
}

double lineWidth(const QFont& font, const QString& text) {
    // The width on a single line, without any wrapping.
    return QFontMetricsF(font).horizontalAdvance(text);
}

double lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

}  // namespace LaunchText
