/*
 * Measures and paints the parts of a history view: stat cells, wrapped notes, spread rows, axes
 * and the chart's line. Measuring and painting go through the same fonts and wrap flags, so a box
 * laid out by one function fits what its partner draws. For the line, pointsPerPixelColumn thins
 * the points, chartLine bends a curve through them and strokeChartLine strokes the resulting path
 * with the painter's current pen. The functions keep no state of their own; what they share
 * travels in arguments and in the painter.
 */
#include "tabs/history_drawing.h"

#include "platform/outside_text.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace HistoryDrawing {

namespace {

constexpr double kUnboundedHeight = 1.0e6;
constexpr double kBottomLabelInset = 2;
constexpr int kWrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// The straight pieces one stroke of a chart's line takes.
constexpr qsizetype kSegmentsPerStroke = 32;

// The slope of a segment, or nothing when it does not move forward along x.
std::optional<double> secant(const QPointF& a, const QPointF& b) {
    const double dx = b.x() - a.x();
    // The negated test also turns away a NaN difference, and a zero one that would be divided by
    // below.
    if (!(dx > 0)) return std::nullopt;
    return (b.y() - a.y()) / dx;
}

double sign(double value) {
    return value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0);
}

// Steffen's tangents: never steeper than twice the smaller neighbouring slope, and flat at a turn,
// so no piece overshoots its two points.
QList<double> monotoneTangents(const QList<QPointF>& points) {
    const qsizetype n = points.size();
    QList<std::optional<double>> slopes;
    for (qsizetype k = 0; k + 1 < n; ++k) slopes.append(secant(points[k], points[k + 1]));
    QList<double> tangents(n, 0.0);
    // With fewer than two points there are no slopes, and first() and last() below need at least
    // one.
    if (n < 2) return tangents;
    // An end point has a single neighbouring segment and takes its slope, or lies flat if that
    // segment does not move forward.
    tangents[0] = slopes.first().value_or(0.0);
    tangents[n - 1] = slopes.last().value_or(0.0);
    for (qsizetype k = 1; k + 1 < n; ++k) {
        if (!slopes[k - 1] || !slopes[k]) continue;  // beside a step back: flat
        const double before = *slopes[k - 1];
        const double after = *slopes[k];
        const double h0 = points[k].x() - points[k - 1].x();
        const double h1 = points[k + 1].x() - points[k].x();
        // Each slope is weighted by the other segment's length, so the shorter segment counts
        // more. With equal lengths, slopes 2 and 1 blend to 1.5 and the tangent is 2 × min(2, 1,
        // 0.75) = 1.5; slopes 1 and 10 blend to 5.5 and are held to 2 × 1 = 2. Slopes of opposite
        // sign cancel in the sum of signs, which gives the flat turn.
        const double blended = (before * h1 + after * h0) / (h0 + h1);
        tangents[k] = (sign(before) + sign(after)) *
                      std::min({std::abs(before), std::abs(after), std::abs(blended) / 2});
    }
    return tangents;
}

// Below this turn a bevel join lies within a few hundredths of a pixel of a round one.
constexpr double kRoundJoinFromCosine = 0.94;  // about 20°
// A piece of the arc covers at most 22.5°, so a right-angled turn takes four.
constexpr double kRoundJoinArcStep = std::numbers::pi / 8;

// The pie a round join of `radius` adds to a bevel join where a line from `before` through `at`
// turns towards `after`: on the outer side of the turn, from one piece's edge to the other's.
void addRoundJoin(QPainterPath& joins, const QPointF& before, const QPointF& at, const QPointF& after,
                  double radius) {
    const QPointF in = at - before;
    const QPointF out = after - at;
    const double inLength = std::hypot(in.x(), in.y());
    const double outLength = std::hypot(out.x(), out.y());
    // A repeated point has no direction to turn from, and its zero length would be a divisor
    // below.
    if (!(inLength > 0) || !(outLength > 0)) return;
    const double cosine = (in.x() * out.x() + in.y() * out.y()) / (inLength * outLength);
    if (cosine >= kRoundJoinFromCosine) return;
    // Rounding can carry the cosine slightly past -1, where acos gives NaN.
    const double turn = std::acos(std::clamp(cosine, -1.0, 1.0));
    // Turning clockwise on the screen (y down), the outer side lies left of the way in.
    const double direction = in.x() * out.y() - in.y() * out.x() > 0 ? 1.0 : -1.0;
    // The pie starts at the outer normal of the way in and sweeps by the turn. Going right and
    // then down on the screen, direction is 1, the start is -90° (up) and the end is 0° (right),
    // which is the outer normal of the way down.
    const double from = std::atan2(in.y(), in.x()) - direction * std::numbers::pi / 2;
    const int steps = std::max(1, static_cast<int>(std::ceil(turn / kRoundJoinArcStep)));
    joins.moveTo(at);
    // The bound is inclusive so that the last point lands on the outgoing piece's edge; stopping
    // one short would leave a gap.
    for (int step = 0; step <= steps; ++step) {
        const double angle = from + direction * turn * step / steps;
        joins.lineTo(at.x() + radius * std::cos(angle), at.y() + radius * std::sin(angle));
    }
    joins.closeSubpath();
}

}  // namespace

QFont titleFont() {
    return interfaceFont(kCalloutPixelSize, QFont::DemiBold);
}

QFont captionFont() {
    return interfaceFont(kCaptionPixelSize, QFont::Normal);
}

QFont caption2Font(QFont::Weight weight) {
    return interfaceFont(kCaption2PixelSize, weight);
}

QFont axisFont() {
    return interfaceFont(kAxisPixelSize, QFont::Normal);
}

// Rounded up, so lines stacked by this height do not overlap by a fraction of a point.
double lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

QSizeF statCellSize(const StatCell& cell) {
    const QFont title = caption2Font();
    const QFont value = captionFont();
    const double width =
        std::max(MeasuredText::advance(title, cell.title), TabularText::width(value, cell.value));
    // Rounding the width up means a cell painted at its own measured width does not have its value
    // elided.
    return {std::ceil(width), lineHeight(title) + kStatCellSpacing + lineHeight(value)};
}

void paintStatCell(QPainter& painter, const QPointF& origin, const StatCell& cell, double maxWidth,
                   Appearance appearance) {
    const QFont title = caption2Font();
    const QFont value = captionFont();
    const QFontMetricsF titleMetrics(title);
    painter.setFont(title);
    painter.setPen(SystemColors::secondaryLabel.resolve(appearance));
    painter.drawText(QPointF(origin.x(), origin.y() + titleMetrics.ascent()),
                     MeasuredText::elided(title, cell.title, maxWidth));
    const QFontMetricsF valueMetrics(value);
    const double valueTop = origin.y() + lineHeight(title) + kStatCellSpacing;
    painter.setPen(SystemColors::label.resolve(appearance));
    QString shown = cell.value;
    if (TabularText::width(value, shown) > maxWidth)
        shown = valueMetrics.elidedText(shown, Qt::ElideRight, maxWidth);
    TabularText::draw(painter, value, QPointF(origin.x(), valueTop + valueMetrics.ascent()), shown);
}

// The height uses the same flags as paintWrapped, so the two break lines alike. Empty text still
// takes one line, and a width below 1 is measured as 1.
double wrappedHeight(const QFont& font, const QString& text, double width) {
    const QRectF bounds = QFontMetricsF(font).boundingRect(
        QRectF(0, 0, std::max(1.0, width), kUnboundedHeight), kWrapFlags, text);
    return std::ceil(std::max(bounds.height(), lineHeight(font)));
}

void paintWrapped(QPainter& painter, const QFont& font, const QRectF& box, const QString& text,
                  const QColor& color) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, kWrapFlags, text);
}

QString elidedLine(const QFont& font, const QString& text, double width) {
    return QFontMetricsF(font).elidedText(OutsideText::oneLine(text), Qt::ElideRight, std::max(0.0, width));
}

// The text gets the width left by the symbol and the gap, but at least 1. The lower of the two is
// centred against the taller. The rectangles are relative to the note's own origin, and paintNote
// moves them into place.
NoteLayout layOutNote(const QFont& font, const QString& text, const QString& symbol, double width) {
    const QSizeF symbolSize = Symbols::size(symbol, kSymbolPointSize);
    const double textWidth = std::max(1.0, width - symbolSize.width() - kNoteSpacing);
    const double textHeight = wrappedHeight(font, text, textWidth);
    NoteLayout layout;
    layout.height = std::max(symbolSize.height(), textHeight);
    layout.symbol = QRectF(QPointF(0, (layout.height - symbolSize.height()) / 2), symbolSize);
    layout.text =
        QRectF(symbolSize.width() + kNoteSpacing, (layout.height - textHeight) / 2, textWidth, textHeight);
    return layout;
}

void paintNote(QPainter& painter, const NoteLayout& layout, const QPointF& origin, const QFont& font,
               const QString& text, const QString& symbol, Appearance appearance) {
    const QColor secondary = SystemColors::secondaryLabel.resolve(appearance);
    Symbols::draw(painter, symbol, layout.symbol.translated(origin), secondary);
    paintWrapped(painter, font, layout.text.translated(origin), text, secondary);
}

// The width left over is split evenly among the spacers. Items of 50, 30 and 40 with spacers after
// the first two in a width of 200 leave 80, so each spacer takes 40 and the lefts are 0, 90 and
// 160. In a width of 100 the spacers stay at minSpacer and the row runs past the width. A
// spacerAfter shorter than the items means no spacer after the rest.
QList<double> spreadRow(const QList<double>& itemWidths, const QList<bool>& spacerAfter, double width,
                        double minSpacer) {
    double used = 0;
    qsizetype spacers = 0;
    for (qsizetype i = 0; i < itemWidths.size(); ++i) {
        used += itemWidths[i];
        if (i < spacerAfter.size() && spacerAfter[i]) ++spacers;
    }
    const double share = spacers > 0 ? std::max(minSpacer, (width - used) / static_cast<double>(spacers)) : 0;
    QList<double> lefts;
    double x = 0;
    for (qsizetype i = 0; i < itemWidths.size(); ++i) {
        lefts.append(x);
        x += itemWidths[i];
        if (i < spacerAfter.size() && spacerAfter[i]) x += share;
    }
    return lefts;
}

QColor withOpacity(QColor color, double opacity) {
    // Scales the alpha the colour already has: 0.5 at an opacity of 0.25 becomes 0.125.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

void fillInRuns(QPainter& painter, const QRectF& rect, const QColor& color) {
    const QTransform toDevice = painter.deviceTransform();
    const double scale = toDevice.m22();
    // Runs are cut along device rows, which only works while the transform moves and scales
    // without turning or flipping vertically. Other transforms, and rectangles low enough for one
    // run, are filled whole.
    if (toDevice.type() > QTransform::TxScale || !(scale > 0) || rect.height() * scale <= kRowsPerRun) {
        painter.fillRect(rect, color);
        return;
    }
    const double bottom = toDevice.map(rect.bottomLeft()).y();
    double top = toDevice.map(rect.topLeft()).y();
    while (top < bottom) {
        // Flooring the top puts the cuts on whole device rows when kRowsPerRun is whole, so no
        // pixel row is shared by two partly covering fills. A top of 10.4 leads to a cut at 10 +
        // kRowsPerRun. That constant must be at least 1, or the loop would not advance.
        const double next = std::min(bottom, std::floor(top) + kRowsPerRun);
        // fillRect applies the painter's transform again, so the device rows are first taken back
        // to logical coordinates.
        const double from = (top - toDevice.dy()) / scale;
        const double to = (next - toDevice.dy()) / scale;
        painter.fillRect(QRectF(rect.left(), from, rect.width(), to - from), color);
        top = next;
    }
}

// Meant for horizontal and vertical lines, as a slanted one would fill its whole bounding box. The
// ends may come in either order and are lengthened by half the width: (10, 0) to (10, 100) at
// width 2 covers x 9 to 11 and y -1 to 101.
void fillLine(QPainter& painter, const QPointF& from, const QPointF& to, double width, const QColor& color) {
    const double half = width / 2;
    fillInRuns(painter, QRectF(from, to).normalized().adjusted(-half, -half, half, half), color);
}

// A mark's position is an x for the bottom axis and a y for the side axes, in the same coordinates
// as `chart` and `plot`.
void paintAxis(QPainter& painter, const QRectF& chart, const QRectF& plot, AxisSide side,
               const QList<AxisMark>& marks, double labelGap, Appearance appearance) {
    const QFont font = axisFont();
    const QFontMetricsF metrics(font);
    const QColor grid = Palette::chartGrid.resolve(appearance);
    const QColor label = SystemColors::secondaryLabel.resolve(appearance);
    painter.save();
    painter.setFont(font);
    painter.setPen(label);
    for (const AxisMark& mark : marks) {
        const double width = MeasuredText::advance(font, mark.label);
        QPointF origin;
        if (side == AxisSide::Bottom) {
            fillLine(painter, QPointF(mark.position, plot.top()), QPointF(mark.position, plot.bottom()), kGridWidth,
                     grid);
            // A label that would pass the chart's right edge is left out, but its grid line is
            // already drawn and stays.
            if (mark.position + kBottomLabelInset + width > chart.right()) continue;
            origin = QPointF(mark.position + kBottomLabelInset, chart.bottom() - metrics.descent());
        } else {
            fillLine(painter, QPointF(plot.left(), mark.position), QPointF(plot.right(), mark.position), kGridWidth,
                     grid);
            // Centres the text's height on the grid line, then steps down by the ascent, since
            // drawText expects a baseline.
            const double baseline = mark.position - metrics.height() / 2 + metrics.ascent();
            origin = side == AxisSide::Leading ? QPointF(plot.left() - labelGap - width, baseline)
                                               : QPointF(plot.right() + labelGap, baseline);
        }
        painter.drawText(origin, mark.label);
    }
    painter.restore();
}

// Rounded up so that the widest label fits the room reserved for it; no labels give 0.
double axisLabelWidth(const QStringList& labels) {
    const QFont font = axisFont();
    double widest = 0;
    for (const QString& label : labels) widest = std::max(widest, MeasuredText::advance(font, label));
    return std::ceil(widest);
}

QList<QPointF> pointsPerPixelColumn(const QList<QPointF>& points, double pixelsPerPoint) {
    // Without a usable scale there are no columns to group by, so the points come back unthinned.
    if (!(pixelsPerPoint > 0)) return points;
    const qsizetype n = points.size();
    const auto columnOf = [&](qsizetype i) { return std::floor(points[i].x() * pixelsPerPoint); };
    QList<QPointF> kept;
    kept.reserve(n);
    // Takes one run of neighbouring points in the same pixel column at a time. Only consecutive
    // points are grouped, so a step back in x opens a new run instead of joining an earlier one.
    for (qsizetype start = 0; start < n;) {
        qsizetype end = start + 1;
        while (end < n && columnOf(end) == columnOf(start)) ++end;
        if (end - start <= 2) {
            for (qsizetype i = start; i < end; ++i) kept.append(points[i]);
            start = end;
            continue;
        }
        // The extremes keep the line's vertical reach within the column: heights 5, 9, 2, 7 in a
        // middle run leave 9 and 2. Among equal heights the first one stays.
        qsizetype lowest = start;
        qsizetype highest = start;
        for (qsizetype i = start + 1; i < end; ++i) {
            if (points[i].y() < points[lowest].y()) lowest = i;
            if (points[i].y() > points[highest].y()) highest = i;
        }
        QList<qsizetype> stay{lowest, highest};
        // The line's own first and last points stay even when they are not extremes, so it does
        // not become shorter.
        if (start == 0) stay.append(start);
        if (end == n) stay.append(end - 1);
        // Sorting the indices restores the points' order along the line and puts duplicates side
        // by side for unique. Duplicates arise when an end is also an extreme, or when the run is
        // level and both extremes are its first point.
        std::sort(stay.begin(), stay.end());
        stay.erase(std::unique(stay.begin(), stay.end()), stay.end());
        for (qsizetype i : stay) kept.append(points[i]);
        start = end;
    }
    return kept;
}

double pixelsPerPoint(const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    // The length of the mapped x unit, which a rotation leaves unchanged: turned by 90° at scale
    // 2, m11 is 0 and m12 is 2, giving 2.
    return std::hypot(device.m11(), device.m12());
}

// Each piece is a cubic Bézier whose control points lie a third of the way in along x, on the
// tangents of its two ends. From (0, 0) with tangent 0.5 to a point at x 30, the first control
// point is (10, 5). Neighbouring cubic pieces share the tangent at their common point, so the line
// has no corner there. Fewer than two points give an empty path.
QPainterPath chartLine(const QList<QPointF>& points) {
    QPainterPath path;
    if (points.size() < 2) return path;
    const QList<double> tangents = monotoneTangents(points);
    path.moveTo(points.first());
    for (qsizetype k = 0; k + 1 < points.size(); ++k) {
        const QPointF& a = points[k];
        const QPointF& b = points[k + 1];
        const double third = (b.x() - a.x()) / 3;
        if (!(third > 0)) {
            path.lineTo(b);  // a step back in time: straight to the next point
            continue;
        }
        path.cubicTo(QPointF(a.x() + third, a.y() + tangents[k] * third),
                     QPointF(b.x() - third, b.y() - tangents[k + 1] * third), b);
    }
    return path;
}

void strokeChartLine(QPainter& painter, const QPainterPath& line) {
    const QTransform toDevice = painter.deviceTransform();
    bool invertible = false;
    const QTransform toLogical = toDevice.inverted(&invertible);
    const QPen pen = painter.pen();
    // The method below relies on round caps to close the joints and on a pen width in logical
    // units. Other pens, and a transform that cannot be undone, take the plain way.
    if (!invertible || pen.capStyle() != Qt::RoundCap || pen.isCosmetic() || pen.style() != Qt::SolidLine) {
        painter.drawPath(line);
        return;
    }
    // The curve turns smoothly, so its stroke is the pen's round tip drawn along it. The pieces are
    // joined beveled, which the rasterizer fills for a fraction of a round join's cost; where a
    // piece turns far enough for the bevel to cut the corner visibly, the round join's missing pie
    // is filled on the outer side (a miter would grow a spike at the bottom of a dip).
    QPen pieces = pen;
    pieces.setJoinStyle(Qt::BevelJoin);
    painter.setPen(pieces);
    const double radius = pen.widthF() / 2;
    // The curve is flattened in device space, so its pieces suit the pixels at the current scale,
    // then mapped back because the painter transforms what it draws.
    for (const QPolygonF& pixels : line.toSubpathPolygons(toDevice)) {
        const QPolygonF points = toLogical.map(pixels);
        // Neighbouring strokes share their end point, and their round caps close the joint.
        for (qsizetype first = 0; first + 1 < points.size(); first += kSegmentsPerStroke) {
            // 32 segments need 33 points, and the last one starts the next stroke. 70 points give
            // strokes of 33, 33 and 6 points, starting at 0, 32 and 64.
            const qsizetype count = std::min(kSegmentsPerStroke + 1, points.size() - first);
            painter.drawPolyline(points.constData() + first, static_cast<int>(count));
            QPainterPath joins;
            // Only the stroke's inner points need a pie; at its two ends the round caps already
            // cover the corner.
            for (qsizetype k = first + 1; k + 1 < first + count; ++k)
                addRoundJoin(joins, points[k - 1], points[k], points[k + 1], radius);
            if (!joins.isEmpty()) painter.fillPath(joins, pen.brush());
        }
    }
    // Gives the caller back its own pen with the join style it had.
    painter.setPen(pen);
}

}  // namespace HistoryDrawing
