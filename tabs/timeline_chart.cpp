/*
 * Maps moments and charge percentages linearly onto a plot rectangle and paints the chart there in
 * layers. plotRect sets aside room for the axis labels, and xOf and yOf then place the bands,
 * lines, axis marks and selection, so these line up as long as they are given the same plot, start
 * and now. paint draws the axes, runs the marks callback it was handed, then lays the selected
 * moment and its caption on top. paintMarks stands apart from that sequence, so its result can be
 * kept as a picture while the selection changes. momentAt goes the other way, from a horizontal
 * position to a moment.
 */
#include "tabs/timeline_chart.h"

#include "tabs/history_drawing.h"
#include "ui/control_colors.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/system_colors.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>

namespace TimelineChart {

namespace {

constexpr double kFullPercent = 100.0;
// Used by plotRect to measure the labels and by paintAxes to draw them, so the room reserved fits
// the labels shown.
constexpr int kPercentMarks[] = {0, 50, 100};
constexpr double kAsleepOpacity = 0.13;
constexpr double kPluggedOpacity = 0.14;
constexpr double kRuleOpacity = 0.5;

QString percentLabel(int value) {
    return QString::number(value) + "%";
}

// Screen y grows downward, so the percentage is taken off the bottom edge: with a plot from 10 to
// 110, 75% lands at 110 - 75 = 35. Values outside 0-100 are not clamped; the callers that draw
// with them clip to the plot.
double yOf(double percent, const QRectF& plot) {
    return plot.bottom() - percent / kFullPercent * plot.height();
}

// Spans the plot's full height. A stretch that starts before the window gets a left edge outside
// the plot, which the clip in paintMarks cuts off.
QRectF band(const BatteryTimelineCard::Band& stretch, const QRectF& plot, Date start, Date now) {
    return QRectF(QPointF(xOf(stretch.start, plot, start, now), plot.top()),
                  QPointF(xOf(stretch.end, plot, start, now), plot.bottom()));
}

// One rectangle a band: bands never share a moment, so no fill lies over another.
void paintBands(QPainter& painter, const QList<BatteryTimelineCard::Band>& bands, const QRectF& plot,
                const BatteryTimelineCard::Content& content) {
    // The fill is the painter's current brush, so the caller sets the brush, and turns the pen
    // off, before each call.
    QList<QRectF> rects;
    rects.reserve(bands.size());
    for (const BatteryTimelineCard::Band& stretch : bands)
        rects.append(band(stretch, plot, content.start, content.now));
    painter.drawRects(rects);
}

void paintAxes(QPainter& painter, const QRectF& chart, const QRectF& plot,
               const BatteryTimelineCard::Content& content, const BatteryTimelineCard::Metrics& m,
               Appearance appearance) {
    using namespace HistoryDrawing;
    // Axis marks carry positions in the painter's own coordinates, y for the percentages and x for
    // the times, not offsets within the plot.
    QList<AxisMark> percents;
    for (int value : kPercentMarks) percents.append({yOf(value, plot), percentLabel(value)});
    paintAxis(painter, chart, plot, AxisSide::Leading, percents, m.axisLabelGap, appearance);
    QList<AxisMark> times;
    for (const Date& mark : BatteryTimelineCard::xAxisMarks(content.range, content.start, content.now))
        times.append({xOf(mark, plot, content.start, content.now),
                      BatteryTimelineCard::xAxisLabel(mark, content.range)});
    paintAxis(painter, chart, plot, AxisSide::Bottom, times, m.axisLabelGap, appearance);
}

// The selected moment: a rule across the plot and a point on the line, over the picture.
void paintSelection(QPainter& painter, const QRectF& plot, const BatteryTimelineCard::Content& content,
                    const BatteryTimelineCard::Metrics& m, Appearance appearance) {
    if (!content.selected) return;
    // The clip has to end with this function: the caption is drawn next and is placed by the
    // chart's frame, which reaches beyond the plot.
    painter.save();
    painter.setClipRect(plot);
    const double x = xOf(content.selected->t, plot, content.start, content.now);
    HistoryDrawing::fillLine(painter, QPointF(x, plot.top()), QPointF(x, plot.bottom()), m.ruleWidth,
                             HistoryDrawing::withOpacity(SystemColors::secondaryLabel.resolve(appearance), kRuleOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ControlColors::accent.resolve(appearance));
    // drawEllipse takes radii, hence the halves. Without a pen the dot keeps exactly
    // pointDiameter, with no outline added.
    painter.drawEllipse(QPointF(x, yOf(static_cast<double>(content.selected->pct), plot)), m.pointDiameter / 2,
                        m.pointDiameter / 2);
    painter.restore();
}

// Leaves its pen and brush set on the painter, which suits its place as the last step of paint.
void paintCaption(QPainter& painter, const QRectF& chart, const BatteryTimelineCard::Content& content,
                  const BatteryTimelineCard::Metrics& m, Appearance appearance) {
    if (!content.selected) return;
    const QString caption =
        BatteryTimelineCard::selectionCaption(*content.selected, content.window, content.range);
    const QRectF capsule = captionRect(chart, caption, m);
    // Half the height as the radius turns the short ends into half circles.
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::timelineCaptionFill.resolve(appearance));
    painter.drawRoundedRect(capsule, radius, radius);
    const QFont font = HistoryDrawing::caption2Font();
    painter.setPen(SystemColors::label.resolve(appearance));
    // Text is placed by its baseline, so the font's ascent is added to the top padding. The width
    // left for the text is its own width unless captionRect had to cap the capsule; then the line
    // is elided to fit.
    TabularText::draw(painter, font,
                      QPointF(capsule.left() + m.captionPaddingX,
                              capsule.top() + m.captionPaddingY + QFontMetricsF(font).ascent()),
                      HistoryDrawing::elidedLine(font, caption, capsule.width() - 2 * m.captionPaddingX));
}

}  // namespace

QRectF plotRect(const QRectF& chart, const BatteryTimelineCard::Metrics& m) {
    QStringList labels;
    for (int value : kPercentMarks) labels.append(percentLabel(value));
    const double line = HistoryDrawing::lineHeight(HistoryDrawing::axisFont());
    // Half a line is kept free above because the 100% mark sits on the plot's top edge. With a
    // line of 12 and a gap of 4, the plot starts 6 below the chart's top and ends 14 above its
    // bottom; on the right it reaches the chart's edge.
    return chart.adjusted(HistoryDrawing::axisLabelWidth(labels) + m.axisLabelGap, line / 2, 0,
                          -(line + m.axisLabelGap / 2));
}

// Six hours into a 24-hour window, on a plot 240 wide starting at 40, gives 40 + 0.25 * 240 = 100.
// Moments outside the window give positions outside the plot.
double xOf(Date moment, const QRectF& plot, Date start, Date now) {
    const double span = now.secondsSince(start);
    // An empty or reversed window would divide by zero or mirror the chart, so every moment falls
    // on the right edge, where now belongs.
    if (!(span > 0)) return plot.right();
    return plot.left() + moment.secondsSince(start) / span * plot.width();
}

Date momentAt(double x, const QRectF& plot, Date start, Date now) {
    if (!(plot.width() > 0)) return now;
    // A position left of the plot counts as the start and one right of it as now, so a pointer
    // over the axis labels still yields a moment in the window.
    const double share = std::clamp((x - plot.left()) / plot.width(), 0.0, 1.0);
    return start.addingSeconds(share * now.secondsSince(start));
}

void paintMarks(QPainter& painter, const QRectF& plot, const BatteryTimelineCard::Content& content,
                const BatteryTimelineCard::Metrics& m, Appearance appearance) {
    painter.save();
    // Bands and samples are positioned without clamping, so this clip is what keeps them off the
    // axis labels.
    painter.setClipRect(plot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        HistoryDrawing::withOpacity(SystemColors::secondaryLabel.resolve(appearance), kAsleepOpacity));
    paintBands(painter, content.asleepBands, plot, content);
    painter.setBrush(HistoryDrawing::withOpacity(Palette::goodGreen.resolve(appearance), kPluggedOpacity));
    paintBands(painter, content.pluggedBands, plot, content);

    // The line paths must not be filled, so the brush left from the bands is cleared before
    // stroking.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ControlColors::accent.resolve(appearance), m.lineWidth, Qt::SolidLine, Qt::RoundCap,
                        Qt::MiterJoin));
    const double pixels = HistoryDrawing::pixelsPerPoint(painter);
    // Each run is stroked as a path of its own, which leaves the gap between two runs empty
    // instead of bridging it.
    for (const QList<ChargeSample>& run : content.runs) {
        QList<QPointF> points;
        points.reserve(run.size());
        for (const ChargeSample& sample : run)
            points.append({xOf(sample.t, plot, content.start, content.now),
                           yOf(static_cast<double>(sample.pct), plot)});
        HistoryDrawing::strokeChartLine(
            painter, HistoryDrawing::chartLine(HistoryDrawing::pointsPerPixelColumn(points, pixels)));
    }
    painter.restore();
}

// Measures with the same font and paddings as paintCaption; change them together. On a chart 300
// wide with an inset of 8 the capsule is at most 284 wide, and a text of 100 with paddings of 6
// gets 112.
QRectF captionRect(const QRectF& chart, const QString& caption, const BatteryTimelineCard::Metrics& m) {
    const QFont font = HistoryDrawing::caption2Font();
    const double maxWidth = chart.width() - 2 * m.captionInset;
    const double width = std::min(maxWidth, TabularText::width(font, caption) + 2 * m.captionPaddingX);
    const double height = HistoryDrawing::lineHeight(font) + 2 * m.captionPaddingY;
    return QRectF(chart.right() - m.captionInset - width, chart.top() + m.captionInset, width, height);
}

void paint(QPainter& painter, const QRectF& chart, const QRectF& plot,
           const BatteryTimelineCard::Content& content, const BatteryTimelineCard::Metrics& metrics,
           Appearance appearance, const std::function<void(QPainter&)>& paintMarks) {
    paintAxes(painter, chart, plot, content, metrics, appearance);
    // This calls the parameter, which hides the namespace's function of the same name. It must
    // hold a callable, since an empty std::function throws when called.
    paintMarks(painter);
    paintSelection(painter, plot, content, metrics, appearance);
    paintCaption(painter, chart, content, metrics, appearance);
}

}  // namespace TimelineChart
