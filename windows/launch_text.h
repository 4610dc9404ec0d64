#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The fonts and text blocks of the launch windows (onboarding, the star prompt). Sizes are the
// desktop text styles the designs name, in points; "rounded" designs use the interface font, the
// only family we ship.
namespace LaunchText {

enum class Style { title2, title3, headline, body, callout, subheadline, caption, caption2 };

double pixelSize(Style style);
// The style at its own weight (headline bold, the others regular) or at `weight`.
QFont font(Style style);
QFont font(Style style, QFont::Weight weight);
// A font of an explicit size ("38 pt bold rounded").
QFont sized(double pixelSize, QFont::Weight weight);
// `font` with the colour-emoji family behind it, for a text that may carry an emoji.
QFont withEmoji(QFont font);

// A block of text, broken at word boundaries to fit `width` (and at every "\n"), each line
// aligned as asked, lines `lineSpacing` apart beyond the font's own line height.
struct Block {
    QString text;
    QFont font;
    double width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    double lineSpacing = 0;
};

// The size the block takes: the widest line (at most `width`) and its lines' height.
QSizeF size(const Block& block);
// Draws the block with its top-left corner at `topLeft`, in `color`.
void draw(QPainter& painter, const Block& block, const QPointF& topLeft, const QColor& color);

// One line of `font`: its advance and height.
double lineWidth(const QFont& font, const QString& text);
double lineHeight(const QFont& font);

}  // namespace LaunchText
