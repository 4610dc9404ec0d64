#pragma once

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>

// The interface font, set explicitly by pixel size: Inter, with DejaVu Sans where Inter lacks a
// character or is not installed.
QFont interfaceFont(double pixelSize, QFont::Weight weight);

// The advance of a line of text, measured once for its font and kept, as views measure the same
// labels at every layout and paint. Fonts sized in points are measured afresh each time.
namespace MeasuredText {

double advance(const QFont& font, const QString& text);
// `text` as it is when it fits `width`, else cut at its right end with an ellipsis.
QString elided(const QFont& font, const QString& text, double width);

}  // namespace MeasuredText

// Text with monospaced digits. Inter's digits are proportional by default and Qt 6.4 cannot
// switch on tabular figures, so every digit is centred in a cell as wide as the widest digit.
namespace TabularText {

double width(const QFont& font, const QString& text);
// Draws `text` with its left end at `origin.x()` and its baseline at `origin.y()`.
void draw(QPainter& painter, const QFont& font, const QPointF& origin, const QString& text);

}  // namespace TabularText

// Text broken into lines at word boundaries to fit a width, as many lines as it needs.
namespace WrappedText {

// Measured once for its font, text and width and kept, as advances are.
double height(const QFont& font, const QString& text, double width);
// Draws `text` with its first line's top at `topLeft`, in the painter's pen.
void draw(QPainter& painter, const QFont& font, const QPointF& topLeft, double width, const QString& text);

}  // namespace WrappedText
