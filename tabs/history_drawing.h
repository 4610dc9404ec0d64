#pragma once

#include "ui/dynamic_color.h"

#include <QFont>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <utility>

// What the History tab's views share: their type, the two-line statistic cells, the notes beside a
// symbol, the rows that spread their items across the width, and the one way their charts join
// points into a line.
namespace HistoryDrawing {

constexpr double kCalloutPixelSize = 12;
constexpr double kCaptionPixelSize = 10;
constexpr double kCaption2PixelSize = 10;
constexpr double kAxisPixelSize = 9;
// A symbol drawn beside text with no size of its own takes the body text's size.
constexpr double kSymbolPointSize = 13;
constexpr double kStatCellSpacing = 1;

// Section and card titles: callout, semibold.
QFont titleFont();
QFont captionFont();
QFont caption2Font(QFont::Weight weight = QFont::Normal);
QFont axisFont();

// One line of `font`, rounded up to whole points.
double lineHeight(const QFont& font);

// A statistic: its title (caption 2, secondary) over its value (caption, equal-width digits).
struct StatCell {
    QString title;
    QString value;

    bool operator==(const StatCell&) const = default;
};
QSizeF statCellSize(const StatCell& cell);
// Draws the cell with its top left at `origin`, each line cut with an ellipsis to `maxWidth`.
void paintStatCell(QPainter& painter, const QPointF& origin, const StatCell& cell, double maxWidth,
                   Appearance appearance);

// The height of `text` wrapped at word boundaries to `width`.
double wrappedHeight(const QFont& font, const QString& text, double width);
void paintWrapped(QPainter& painter, const QFont& font, const QRectF& box, const QString& text,
                  const QColor& color);

// One line of outside text (an application's name): control characters and line breaks made
// harmless, cut with an ellipsis to `width`.
QString elidedLine(const QFont& font, const QString& text, double width);

// A symbol beside a note that wraps (the empty states), centred on each other.
struct NoteLayout {
    QRectF symbol;
    QRectF text;
    double height = 0;
};
constexpr double kNoteSpacing = 8;
NoteLayout layOutNote(const QFont& font, const QString& text, const QString& symbol, double width);
void paintNote(QPainter& painter, const NoteLayout& layout, const QPointF& origin, const QFont& font,
               const QString& text, const QString& symbol, Appearance appearance);

// A row of items with flexible spacers: `spacerAfter[i]` puts a spacer after item i. The room the
// items leave is shared equally by the spacers, each at least `minSpacer`; the left edge of each
// item comes back.
QList<double> spreadRow(const QList<double>& itemWidths, const QList<bool>& spacerAfter, double width,
                        double minSpacer);

// An opacity applied on top of the colour's own.
QColor withOpacity(QColor color, double opacity);

// A chart's axis: at each mark a grid line across the plot and a label in the axis type, on the
// plot's leading or trailing side (centred on the line) or under it (starting just right of the
// line, left out where it would pass the chart's right edge).
enum class AxisSide { Leading, Trailing, Bottom };
struct AxisMark {
    double position = 0;  // y for the side axes, x for the bottom one
    QString label;
};
constexpr double kGridWidth = 1;
// Fills `rect` with `color` in runs of at most `kRowsPerRun` device rows, each run's edges on
// whole rows: the same pixels as one fill. Qt blends a fill of many rows on helper threads, and for
// a tall, thin rectangle (a grid line) waking them costs fifteen times the blending.
constexpr int kRowsPerRun = 24;
void fillInRuns(QPainter& painter, const QRectF& rect, const QColor& color);
// A straight, axis-aligned line from `from` to `to`: the rectangle a square-capped pen of `width`
// strokes, filled in runs. The same pixels as the stroke, without its outlining.
void fillLine(QPainter& painter, const QPointF& from, const QPointF& to, double width, const QColor& color);
void paintAxis(QPainter& painter, const QRectF& chart, const QRectF& plot, AxisSide side,
               const QList<AxisMark>& marks, double labelGap, Appearance appearance);
// The widest of the labels, for the room a side axis takes.
double axisLabelWidth(const QStringList& labels);

// The points a chart's line needs at `pixelsPerPoint` pixels a point: where more than two fall
// within one pixel column, only the top and the bottom one stay (in their order), and the
// first and the last point always stay. A line through them covers the pixels one through every
// point covers, for a fraction of the drawing where a long history crowds many points into a column.
QList<QPointF> pointsPerPixelColumn(const QList<QPointF>& points, double pixelsPerPoint);
// The pixels a point of the painter's device has along x.
double pixelsPerPoint(const QPainter& painter);

// The charts' line through their points: a monotone cubic, which passes through every point and
// never overshoots between two of them (a flat stretch stays flat). One point gives no line.
QPainterPath chartLine(const QList<QPointF>& points);

// Strokes a chart's line with the painter's pen (round caps) as one stroke of the curve would look,
// for a small part of its cost: the curve is cut into straight pieces at the device's pixels,
// stroked a few dozen pieces at a time (the rasterizer's work on one stroke grows with the area the
// stroke spans, not only with its length) and joined beveled, with the round join's pie added
// where a turn is sharp enough for the bevel to show. Other pens stroke the curve.
void strokeChartLine(QPainter& painter, const QPainterPath& line);

// The layouts a view worked out for the widths it was asked about, kept until what it shows
// changes: its parent's layout asks for a height at a width several times before and during a
// paint, and each answer measures every text the view draws.
template <typename Layout>
class LayoutsByWidth {
public:
    template <typename Compute>
    Layout at(int width, Compute compute) {
        for (const auto& [known, layout] : layouts_) {
            if (known == width) return layout;
        }
        if (layouts_.size() >= kKept) layouts_.removeFirst();
        layouts_.append({width, compute()});
        return layouts_.last().second;
    }
    void clear() { layouts_.clear(); }

private:
    static constexpr qsizetype kKept = 4;
    QList<std::pair<int, Layout>> layouts_;
};

}  // namespace HistoryDrawing
