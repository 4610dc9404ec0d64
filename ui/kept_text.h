#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

// Lines of text shaped once and kept: the panel is built afresh at every opening and draws the same
// labels again, and shaping them is most of what drawing them costs. A kept line draws the pixels
// QPainter::drawText draws for it; what a kept line cannot hold (wrapping, tabs, mnemonics, a font
// sized in points, right-to-left painting) is drawn by drawText itself.
namespace KeptText {

// As `painter.drawText(origin, text)` in `font`: the text's left end at `origin.x()`, its baseline
// at `origin.y()`.
void draw(QPainter& painter, const QFont& font, const QPointF& origin, const QString& text);
// As `painter.drawText(rect, flags, text)` in `font`.
void draw(QPainter& painter, const QFont& font, const QRectF& rect, int flags, const QString& text);

// The glyphs of `text` in `font` laid out as one line, left to right and unwrapped, placed from
// the line's top left (their baseline at the line's ascent), as QTextLayout::glyphRuns gives them.
QList<QGlyphRun> glyphRuns(const QFont& font, const QString& text);

// The lines kept, and forgetting them.
qsizetype count();
void clear();

}  // namespace KeptText
