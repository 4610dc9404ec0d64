#pragma once

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

// Symbols are monochrome SVG drawings in the resource folder's symbols/, named after the symbol
// names the views use ("bolt.fill" is symbols/bolt.fill.svg). They are drawn in one colour; a
// name without a drawing draws a visible placeholder (a crossed box) and is logged once.
// Main thread only: the loaded drawings are kept for the whole run.
namespace Symbols {

QString filePath(const QString& name);
bool exists(const QString& name);
// Width over height of the drawing; 1 for a missing symbol.
double aspectRatio(const QString& name);
// The symbol's box for a glyph of `pointSize` (its height), with its proportions.
QSizeF size(const QString& name, double pointSize);
// Draws the symbol into `box`, centred and keeping its proportions, in `color`. A two-colour
// drawing is drawn as its outline: its inner ("secondary") group is cut out.
void draw(QPainter& painter, const QString& name, const QRectF& box, const QColor& color);
// Two-colour drawings group their shapes under the ids "primary" and "secondary"; each group is
// painted with its own brush (a colour or a gradient in the painter's coordinates); a `secondary`
// without a brush (Qt::NoBrush) is cut out of the primary group. A drawing without both groups is painted
// whole with `primary`.
void drawPalette(QPainter& painter, const QString& name, const QRectF& box, const QBrush& primary,
                 const QBrush& secondary);

}  // namespace Symbols
