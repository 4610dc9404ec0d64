#include "ui/kept_text.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace KeptText {

namespace {

// The panel draws about a hundred distinct labels; a few tabs' worth in both weights fit.
constexpr qsizetype kKeptLines = 512;
// A line as wide as drawText lays a single line out.
constexpr double kUnboundedWidth = 0x01000000;

// A line laid out, and its glyphs once asked for.
struct Laid {
    Laid(const QString& text, const QFont& font) : layout(text, font) {}
    QTextLayout layout;
    std::optional<QList<QGlyphRun>> runs;
};

struct LineKey {
    QFont font;
    QString text;
    bool operator==(const LineKey&) const = default;
};

size_t qHash(const LineKey& key, size_t seed) {
    return qHashMulti(seed, key.font, key.text);
}

// The lines laid out, the least recently drawn forgotten first. The GUI thread paints, so each
// thread keeps its own.
QCache<LineKey, Laid>& store() {
    thread_local QCache<LineKey, Laid> kept(kKeptLines);
    return kept;
}

// `text` in `font`, shaped and laid out as one line the way drawText lays it out.
std::unique_ptr<Laid> layOut(const QString& text, const QFont& font) {
    auto laid = std::make_unique<Laid>(text, font);
    QTextLayout* layout = &laid->layout;
    QTextOption option;
    // Each text reads its own way, as drawText and a fresh layout read it.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(kUnboundedWidth);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return laid;
}

// The kept line of `text` in `font`, laid out now if it is not kept; good until the next line is
// laid out.
Laid& kept(const QString& text, const QFont& font) {
    QCache<LineKey, Laid>& lines = store();
    const LineKey key{font, text};
    if (Laid* laid = lines.object(key)) return *laid;
    Laid* laid = layOut(text, font).release();
    lines.insert(key, laid);
    return *laid;
}

// Whether a kept line draws `text` in `font` as drawText would.
bool keepable(const QPainter& painter, const QFont& font, const QString& text) {
    if (font.pixelSize() <= 0 || painter.layoutDirection() == Qt::RightToLeft) return false;
    // drawText turns these into spaces or tab stops; a line that reads right to left (which the
    // painter's automatic direction would give it) is aligned with widths the layout does not
    // give. Left to right, the automatic direction is the direction.
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x9c) || c == QChar::LineSeparator ||
               c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
}

constexpr int kKeptFlags =
    Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::TextSingleLine | Qt::TextDontClip;

bool keepableFlags(int flags) {
    if ((flags & ~kKeptFlags) != 0) return false;
    // Qt::AlignBaseline shares its bit with Qt::TextSingleLine, which drawText reads.
    if ((flags & (Qt::AlignJustify | Qt::AlignAbsolute)) != 0) return false;
    return true;
}

// Where a line starts within its rectangle along one axis, with `spare` room beside it: all of it
// before the line at the far edge, half of it in the middle.
double offset(int flags, int farEdge, int middle, double spare) {
    if (flags & farEdge) return spare;
    if (flags & middle) return spare / 2;
    return 0;
}

}  // namespace

void draw(QPainter& painter, const QFont& font, const QPointF& origin, const QString& text) {
    if (text.isEmpty()) return;
    if (!keepable(painter, font, text)) {
        painter.setFont(font);
        painter.drawText(origin, text);
        return;
    }
    const QTextLayout& layout = kept(text, font).layout;
    const QTextLine line = layout.lineAt(0);
    line.draw(&painter, QPointF(origin.x(), origin.y() - line.ascent()));
}

void draw(QPainter& painter, const QFont& font, const QRectF& rect, int flags, const QString& text) {
    if (text.isEmpty()) return;
    if (!keepable(painter, font, text) || !keepableFlags(flags)) {
        painter.setFont(font);
        painter.drawText(rect, flags, text);
        return;
    }
    const QTextLayout& layout = kept(text, font).layout;
    const QTextLine line = layout.lineAt(0);
    // QTextLine::height() is rounded up; drawText aligns the line's own height.
    const double height = line.ascent() + line.descent();
    const double width = line.naturalTextWidth();
    const double top = offset(flags, Qt::AlignBottom, Qt::AlignVCenter, rect.height() - height);
    // The bounds, which decide the clip, align the line's width; the glyphs, its advance.
    const double boundsLeft = offset(flags, Qt::AlignRight, Qt::AlignHCenter, rect.width() - width);
    const double left =
        offset(flags, Qt::AlignRight, Qt::AlignHCenter, rect.width() - line.horizontalAdvance());
    const QRectF bounds(rect.x() + boundsLeft, rect.y() + top, width, height);
    // drawText clips a line that does not fit its rectangle to the rectangle.
    const bool clips = !(flags & Qt::TextDontClip) && !rect.contains(bounds);
    if (clips) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(rect.x() + left, rect.y() + top));
    if (clips) painter.restore();
}

QList<QGlyphRun> glyphRuns(const QFont& font, const QString& text) {
    if (text.isEmpty()) return {};
    Laid& laid = kept(text, font);
    if (!laid.runs) laid.runs = laid.layout.glyphRuns();
    return *laid.runs;
}

qsizetype count() {
    return store().count();
}

void clear() {
    store().clear();
}

}  // namespace KeptText
