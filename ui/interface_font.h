#pragma once

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>

// The interface font, set explicitly by pixel size: Inter, with DejaVu Sans where Inter lacks a
// character or is not installed.
QFont interfaceFont(double pixelSize, QFont::Weight weight);

// Text with monospaced digits. Inter's digits are proportional by default and Qt 6.4 cannot
// switch on tabular figures, so every digit is centred in a cell as wide as the widest digit.
namespace TabularText {

double width(const QFont& font, const QString& text);
// Draws `text` with its left end at `origin.x()` and its baseline at `origin.y()`.
void draw(QPainter& painter, const QFont& font, const QPointF& origin, const QString& text);

}  // namespace TabularText
