/*
 * Shows the battery's capacity history as a line chart with a note once there are two samples, and
 * as a first-day message before that, with a row of figures below when any sample exists. layOut
 * turns a width and the samples into rectangles, and layoutAt caches the result; the height
 * queries, the chart preparation and paintEvent all read it, so the space asked for matches what
 * is drawn. The curve goes to chart_ ahead of painting, tagged with samplesGeneration_, while axes
 * and text are painted directly. New samples must therefore clear the cached layouts and advance
 * the generation before the chart is prepared again.
 */
#include "tabs/health_history_section.h"

#include "battery/history_store.h"
#include "battery/locale_text.h"
#include "platform/localization.h"
#include "tabs/history_drawing.h"
#include "tabs/history_view.h"
#include "ui/control_colors.h"
#include "ui/palette.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Used to estimate how many days the chart spans. The marks themselves step by calendar day, since
// a day with a clock change lasts 23 or 25 hours.
constexpr double kSecondsPerDay = 86400;
// Must stay in ascending order: the search takes the first step that fits, which is then the
// finest one.
constexpr qint64 kHealthSteps[] = {1, 2, 5, 10, 20, 50};
// Ascending for the same reason as the steps above.
constexpr qint64 kDayStrides[] = {1, 2, 3, 7, 14, 30, 60, 90, 180, 365};
constexpr const char* kEmptySymbol = "chart.xyaxis.line";

// One source for the text, because layOut measures it and paintEvent draws it; two differing
// copies would give the note the wrong height.
QString noteText() {
    return localized(
        "Raw gauge reading. It tracks wear more closely than the headline health figure, which may be "
        "smoothed.");
}

QString trackingText() {
    return localized(
        "Tracking started today. Your health & cycle timeline builds as Brightwell runs over "
        "the coming days.");
}

QString titleText(bool showsChart) {
    return showsChart ? localized("Measured Capacity") : localized("History");
}

// Shared by layOut and paintEvent, which match cells to positions by index and so need the same
// list.
QList<HistoryDrawing::StatCell> rowCells(const QList<HealthSample>& samples) {
    return samples.size() >= 2 ? HistoryView::trackedCells(samples) : HistoryView::firstDayCells(samples);
}

// Where the marks go inside the chart's frame: left of the value labels, above the date labels.
QRectF plotRect(const QRectF& chart, const HistoryView::CapacityDomain& domain,
                const HealthHistorySection::Metrics& m) {
    QStringList labels;
    for (qint64 mark : HealthHistorySection::healthMarks(domain.lower, domain.upper))
        labels.append(QString::number(mark));
    // With a line height of 12, a gap of 4 and labels 20 wide, the plot starts 6 below the frame's
    // top, ends 24 before its right edge and stops 14 above its bottom.
    const double line = HistoryDrawing::lineHeight(HistoryDrawing::axisFont());
    return chart.adjusted(0, line / 2, -(HistoryDrawing::axisLabelWidth(labels) + m.axisLabelGap),
                          -(line + m.axisLabelGap / 2));
}

// Maps a date and a health percent to a point in the plot. The first date lies on the left edge
// and the last on the right, so the samples must be in order of time.
struct Scale {
    QRectF plot;
    Date first;
    Date last;
    HistoryView::CapacityDomain domain;

    double x(Date date) const {
        const double span = last.secondsSince(first);
        // With no time between first and last there is nothing to divide by, so the point goes to
        // the middle.
        if (!(span > 0)) return plot.center().x();
        return plot.left() + date.secondsSince(first) / span * plot.width();
    }
    // Screen y grows downwards, so the value is taken off the bottom. In a domain of 80 to 100 on
    // a plot 100 high, 95 lies 75 above the bottom. The domain's ends must differ, since their
    // distance is the divisor.
    double y(double health) const {
        const double span = static_cast<double>(domain.upper - domain.lower);
        return plot.bottom() - (health - static_cast<double>(domain.lower)) / span * plot.height();
    }
};

void paintAxes(QPainter& painter, const QRectF& chart, const Scale& scale,
               const HealthHistorySection::Metrics& m, Appearance appearance) {
    using namespace HistoryDrawing;
    QList<AxisMark> healths;
    // The same marks plotRect measured, so the space kept at the right suits these labels.
    for (qint64 mark : HealthHistorySection::healthMarks(scale.domain.lower, scale.domain.upper))
        healths.append({scale.y(static_cast<double>(mark)), QString::number(mark)});
    paintAxis(painter, chart, scale.plot, AxisSide::Trailing, healths, m.axisLabelGap, appearance);
    QList<AxisMark> days;
    for (const Date& mark : HealthHistorySection::dayMarks(scale.first, scale.last))
        days.append({scale.x(mark), monthDayText(mark)});
    paintAxis(painter, chart, scale.plot, AxisSide::Bottom, days, m.axisLabelGap, appearance);
}

// Fills the area under the curve and then strokes the curve over it. Both the prepared picture and
// the direct drawing in paintEvent use it, so they look alike.
void paintCapacity(QPainter& painter, const Scale& scale, const QList<HealthSample>& samples,
                   const HealthHistorySection::Metrics& m, Appearance appearance) {
    QList<QPointF> points;
    points.reserve(samples.size());
    for (const HealthSample& sample : samples)
        points.append({scale.x(sample.date), scale.y(static_cast<double>(sample.healthPercent))});
    // Depends on the painter's pixel density, so it is done while drawing and not when samples
    // arrive.
    points = HistoryDrawing::pointsPerPixelColumn(points, HistoryDrawing::pixelsPerPoint(painter));
    const QPainterPath line = HistoryDrawing::chartLine(points);
    // Returns before the first and last points are read below, which an empty list would not have.
    if (line.isEmpty()) return;
    const QColor accent = ControlColors::accent.resolve(appearance);
    painter.save();
    // Cuts off what falls outside the plot, such as half the stroke's width where the curve runs
    // along an edge.
    painter.setClipRect(scale.plot);

    // The fill works on a copy, so the sides and floor that close the area are not stroked with
    // the curve.
    QPainterPath area = line;
    const double floor = scale.y(static_cast<double>(scale.domain.lower));
    area.lineTo(points.last().x(), floor);
    area.lineTo(points.first().x(), floor);
    area.closeSubpath();
    // The gradient spans the whole plot, not the filled shape, so a given height has the same tint
    // whatever the samples are.
    QLinearGradient fade(0, scale.plot.top(), 0, scale.plot.bottom());
    fade.setColorAt(0, HistoryDrawing::withOpacity(accent, m.areaTopOpacity));
    fade.setColorAt(1, HistoryDrawing::withOpacity(accent, 0));
    painter.setPen(Qt::NoPen);
    painter.fillPath(area, fade);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, m.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    HistoryDrawing::strokeChartLine(painter, line);
    painter.restore();
}

}  // namespace

// Returns the multiples of the finest step that gives no more than maxMarks of them. For 83 to 100
// with at most 5, step 1 gives 18 marks and step 2 gives 9; step 5 gives 85, 90, 95 and 100 and is
// taken.
QList<qint64> HealthHistorySection::healthMarks(qint64 lower, qint64 upper, int maxMarks) {
    for (qint64 step : kHealthSteps) {
        QList<qint64> marks;
        // Rounds lower up to a multiple of step in whole numbers: for 83 and 5, 87 / 5 is 17,
        // which gives 85.
        const qint64 first = (lower + step - 1) / step * step;  // lower is never negative
        for (qint64 mark = first; mark <= upper; mark += step) marks.append(mark);
        if (marks.size() <= maxMarks) return marks;
    }
    // Reached when even the widest step gives too many marks; the two ends then have to do.
    return {lower, upper};
}

// Returns day starts in local time, spaced by the shortest stride that fits. A span of 20 days
// with at most 4 marks takes stride 7, since 20 / 7 + 1 is about 3.9 while stride 3 gives 7.7. Two
// samples on one day with no midnight between them give no marks.
QList<Date> HealthHistorySection::dayMarks(Date first, Date last, int maxMarks) {
    QList<Date> marks;
    if (last < first) return marks;
    const double days = last.secondsSince(first) / kSecondsPerDay;
    const qint64* stride =
        std::find_if(std::begin(kDayStrides), std::end(kDayStrides),
                     [&](qint64 candidate) { return days / static_cast<double>(candidate) + 1 <= maxMarks; });
    // For a span too long for any stride the longest is used, and the result may then exceed
    // maxMarks.
    if (stride == std::end(kDayStrides)) --stride;
    // From the first midnight at or after the first sample.
    QDate day = first.toDateTime().toLocalTime().date();
    // A sample at 14:00 lies after its own day's start, so the marks begin the next day; one taken
    // exactly at the start keeps its day.
    if (Date::fromDateTime(day.startOfDay()) < first) day = day.addDays(1);
    // Adding calendar days and asking for the start of each keeps the marks on local day starts
    // across clock changes.
    for (; !(last < Date::fromDateTime(day.startOfDay())); day = day.addDays(*stride))
        marks.append(Date::fromDateTime(day.startOfDay()));
    return marks;
}

// Stacks the parts from top to bottom, with y holding where the next one begins. Parts that do not
// apply keep their empty rectangles, and paintEvent relies on that.
HealthHistorySection::Layout HealthHistorySection::layOut(double width, const QList<HealthSample>& samples,
                                                          const Metrics& m) {
    using namespace HistoryDrawing;
    Layout layout;
    layout.showsChart = samples.size() >= 2;
    // Keeps text from being wrapped to a width of zero or less before the widget has a size.
    const double inner = std::max(1.0, width);
    layout.title = QRectF(0, 0, inner, lineHeight(titleFont()));
    double y = layout.title.bottom();
    if (layout.showsChart) {
        layout.chart = QRectF(0, y + m.titleSpacing, inner, m.chartHeight);
        layout.plot = plotRect(layout.chart, HistoryView::capacityDomain(samples), m);
        layout.note = QRectF(0, layout.chart.bottom() + m.titleSpacing, inner,
                             wrappedHeight(caption2Font(), noteText(), inner));
        y = layout.note.bottom() + m.rowSpacing;
    } else {
        const NoteLayout note = layOutNote(captionFont(), trackingText(), kEmptySymbol, inner);
        layout.emptyNote = QRectF(0, y + m.emptySpacing, inner, note.height);
        y = layout.emptyNote.bottom();
        // Without samples the message is the whole section: no divider, no row, and cellLefts
        // stays empty.
        if (samples.isEmpty()) {
            layout.height = y;
            return layout;
        }
        layout.divider = QRectF(0, y + m.emptySpacing, inner, m.dividerWidth);
        y = layout.divider.bottom() + m.emptySpacing;
    }
    QList<double> widths;
    QList<bool> spacerAfter;
    double rowHeight = 0;
    const QList<StatCell> cells = rowCells(samples);
    for (const StatCell& cell : cells) {
        const QSizeF size = statCellSize(cell);
        widths.append(size.width());
        // The current cell is already counted, so this is false for the last one: three cells give
        // true, true, false.
        spacerAfter.append(widths.size() < cells.size());
        rowHeight = std::max(rowHeight, size.height());
    }
    layout.row = QRectF(0, y, inner, rowHeight);
    layout.cellLefts = spreadRow(widths, spacerAfter, inner, m.rowMinSpacer);
    layout.height = layout.row.bottom();
    return layout;
}

HealthHistorySection::HealthHistorySection(HistoryStore& store, QWidget* parent)
    : QWidget(parent), store_(&store) {
    setObjectName("health-history-section");
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not call heightForWidth, and wrapped notes could be
    // cut off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(localized("Measured Capacity"));
    connect(&store, &HistoryStore::samplesChanged, this, &HealthHistorySection::samplesChanged);
}

const QList<HealthSample>& HealthHistorySection::samples() const {
    // Static, so that a reference can still be returned when there is no store.
    static const QList<HealthSample> none;
    return store_ ? store_->samples() : none;
}

// Order matters: prepareChart reads both the cached layout and the generation, so both must be
// renewed before it is called.
void HealthHistorySection::samplesChanged() {
    layouts_.clear();
    ++samplesGeneration_;
    chart_.clear();
    prepareChart();
    // Every new day adds a cell's worth of height at most; the layout asks again anyway.
    updateGeometry();
    // updateGeometry only has the parent layout measure again; a section that keeps its size still
    // needs this repaint.
    update();
}

void HealthHistorySection::changeEvent(QEvent* event) {
    layouts_.clear();  // a font, style or language change measures anew
    QWidget::changeEvent(event);
}

void HealthHistorySection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Preparation is skipped while the widget is hidden, so it has to be made up for here.
    prepareChart();
}

void HealthHistorySection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    prepareChart();
}

bool HealthHistorySection::event(QEvent* event) {
    // The base class goes first, as it dispatches to changeEvent, which drops the cached layouts
    // before prepareChart asks for one.
    const bool handled = QWidget::event(event);
    if (ViewAppearance::changes(event)) prepareChart();
    return handled;
}

void HealthHistorySection::prepareChart() {
    // Fewer than two samples have no plot, and a hidden or zero-width widget has nothing to
    // prepare for.
    if (!isVisible() || samples().size() < 2 || width() <= 0) return;
    chart_.prepareFor(*this, samplesGeneration_, layoutAt(width()).plot,
                      [this](const QRectF& plot, Appearance appearance) { return chartMarks(plot, appearance); });
}

// Needs at least one sample; prepareChart has checked for two.
ChartPicture::Draw HealthHistorySection::chartMarks(const QRectF& plot, Appearance appearance) const {
    const QList<HealthSample>& history = samples();
    const Scale scale{plot, history.first().date, history.last().date, HistoryView::capacityDomain(history)};
    // The closure holds copies of the scale, the samples and the appearance and uses nothing of
    // the widget, so it stays valid if the store changes before it runs.
    return [scale, history, appearance](QPainter& painter) {
        paintCapacity(painter, scale, history, Metrics{}, appearance);
    };
}

HealthHistorySection::Layout HealthHistorySection::layoutAt(int width) const {
    // Cached layouts could still describe a chart after the store is gone, and paintEvent would
    // then ask an empty list for its first sample.
    if (!store_) return layOut(width, samples());
    return layouts_.at(width, [&] { return layOut(width, samples()); });
}

int HealthHistorySection::heightForWidth(int width) const {
    // Rounded up so the last row keeps its final fraction: 240.2 becomes 241.
    return static_cast<int>(std::ceil(layoutAt(width).height));
}

QSize HealthHistorySection::sizeHint() const {
    constexpr int kPanelContentWidth = 368;
    // The height depends on the width, so a hint needs an assumed width to measure with.
    return {kPanelContentWidth, heightForWidth(kPanelContentWidth)};
}

QSize HealthHistorySection::minimumSizeHint() const {
    // The width may shrink freely, while the height is the one needed at the present width, or at
    // 1 while that is still zero.
    return {0, heightForWidth(std::max(1, width()))};
}

void HealthHistorySection::paintEvent(QPaintEvent*) {
    using namespace HistoryDrawing;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Appearance appearance = ViewAppearance::of(this);
    const Metrics m;
    const QList<HealthSample>& history = samples();
    const Layout layout = layoutAt(width());

    const QFont title = titleFont();
    painter.setFont(title);
    painter.setPen(SystemColors::label.resolve(appearance));
    // drawText with a point places the baseline there, so the ascent is added to put the text's
    // top at the title's top.
    painter.drawText(QPointF(0, layout.title.top() + QFontMetricsF(title).ascent()),
                     titleText(layout.showsChart));

    const QColor secondary = SystemColors::secondaryLabel.resolve(appearance);
    if (layout.showsChart) {
        // Built from the same plot and samples as in chartMarks, so the axes line up with a curve
        // prepared earlier.
        const Scale scale{layout.plot, history.first().date, history.last().date,
                          HistoryView::capacityDomain(history)};
        paintAxes(painter, layout.chart, scale, m, appearance);
        // The callback can draw the curve directly. It captures local variables by reference and
        // so must not outlive this call.
        chart_.paint(painter, samplesGeneration_, appearance, layout.plot,
                     [&](QPainter& marks) { paintCapacity(marks, scale, history, m, appearance); });
        paintWrapped(painter, caption2Font(), layout.note, noteText(), secondary);
    } else {
        // The layout keeps only the note's rectangle, so its parts are worked out again from the
        // same text and width, which gives the same height.
        const NoteLayout note =
            layOutNote(captionFont(), trackingText(), kEmptySymbol, layout.emptyNote.width());
        paintNote(painter, note, layout.emptyNote.topLeft(), captionFont(), trackingText(), kEmptySymbol,
                  appearance);
        // The rectangle is empty when there are no samples, and no line is drawn.
        if (!layout.divider.isEmpty())
            painter.fillRect(layout.divider, Palette::hairline.resolve(appearance));
    }
    const QList<StatCell> cells = rowCells(history);
    // The second bound matters without samples: layOut leaves cellLefts empty then, whatever cells
    // rowCells returns.
    for (qsizetype i = 0; i < cells.size() && i < layout.cellLefts.size(); ++i) {
        const double left = layout.cellLefts[i];
        paintStatCell(painter, QPointF(left, layout.row.top()), cells[i], layout.row.right() - left,
                      appearance);
    }
}
