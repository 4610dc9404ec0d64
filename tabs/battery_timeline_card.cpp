/*
 * Draws a card of battery charge over the last day or week, with a range picker, a chart, some
 * statistics, the apps that drained the most and a legend. Static functions derive one Content
 * value from the stored samples, the range, the picked moment and the time; layOut turns it into
 * rectangles. refresh() is the hub: new samples, a range change, a picked moment or a new clock
 * lead there, and it replaces content_, drops cached layouts and pictures, and repaints. Painting,
 * hit testing and the range buttons read the same layout, so they agree on where things are.
 */
#include "tabs/battery_timeline_card.h"

#include "battery/formatting.h"
#include "battery/locale_text.h"
#include "platform/localization.h"
#include "power/open_apps_model.h"
#include "tabs/timeline_chart.h"
#include "ui/interface_font.h"
#include "ui/keyboard_button.h"
#include "ui/palette.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSecondsPerHour = 3600.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kDayHours = 24.0;
constexpr double kWeekHours = 168.0;
// Marks fall on 0, 6, 12 and 18 o'clock; xAxisMarks steps through the day's hours by this stride.
constexpr int kDayMarkEveryHours = 6;
constexpr double kTitleToPickerGap = 8;
constexpr double kPluggedBandOpacity = 0.35;  // the legend's swatches
constexpr double kAsleepBandOpacity = 0.3;
constexpr const char* kEmptySymbol = "chart.xyaxis.line";
const char* const kEmptyNote =
    QT_TR_NOOP("Recording has started. Your charge over time appears here within a few minutes.");
constexpr const char* kDayText = "day";
constexpr const char* kWeekText = "week";

const char* const kSegmentTitles[] = {QT_TR_NOOP("24 h"), QT_TR_NOOP("7 days")};

// The chosen segment is bolder and so usually wider. Measuring and painting must both ask here
// with the same flag, or a title would not fit its segment.
QFont segmentFont(bool selected) {
    return HistoryDrawing::caption2Font(selected ? QFont::Bold : QFont::DemiBold);
}

QString segmentTitle(int position) {
    return localized(QString::fromUtf8(kSegmentTitles[position]));
}

// A rounded rectangle's soft shadow: widening rings whose opacities add up to the colour.
void paintRoundedShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                        double blur, double offsetY) {
    // Ring 4 grows by the whole blur, ring 1 by a quarter of it. The shapes are filled, so four
    // layers overlap under the rectangle while the outermost edge gets one, which makes the shadow
    // fade outwards.
    constexpr int kRings = 4;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(HistoryDrawing::withOpacity(color, 1.0 / kRings));
    for (int ring = kRings; ring >= 1; --ring) {
        const double grow = blur * ring / kRings;
        painter.drawRoundedRect(rect.translated(0, offsetY).adjusted(-grow, -grow, grow, grow), radius + grow,
                                radius + grow);
    }
    painter.restore();
}

// Holds the address of a colour instead of a copy, so it is resolved at paint time for the current
// appearance and the table does not depend on the colour being constructed first.
struct LegendItem {
    const char* label;
    const DynamicColor* color;
    double opacity;
};

const LegendItem kLegend[] = {
    {QT_TR_NOOP("Plugged in"), &Palette::goodGreen, kPluggedBandOpacity},
    {QT_TR_NOOP("Asleep or off"), &SystemColors::secondaryLabel, kAsleepBandOpacity},
};

}  // namespace

// --- The rules ---

BatteryTimelineCard::Range BatteryTimelineCard::rangeFrom(const std::optional<QString>& stored) {
    // A missing setting compares unequal to the text, so nothing stored and unknown text both fall
    // back to the day.
    return stored == QString(kWeekText) ? Range::Week : Range::Day;
}

// The inverse of rangeFrom: the text written here must be what rangeFrom recognises, or a stored
// week would come back as a day.
QString BatteryTimelineCard::rangeText(Range range) {
    return QString(range == Range::Week ? kWeekText : kDayText);
}

// The index shared by kSegmentTitles, Layout::segments and rangeButtons_; setRange maps it back,
// with 1 as the week.
int BatteryTimelineCard::position(Range range) {
    return range == Range::Week ? 1 : 0;
}

double BatteryTimelineCard::windowHours(Range range) {
    return range == Range::Week ? kWeekHours : kDayHours;
}

// Splits the samples wherever recording paused for longer than kBreakAfterSeconds. Each sample is
// compared with the last one of the newest run, so the list has to be ordered oldest first. With a
// limit L, samples at 0, L and 2L+1 give two runs: the first two together, since a gap of exactly
// L still joins, and the third alone.
QList<QList<ChargeSample>> BatteryTimelineCard::runs(const QList<ChargeSample>& samples) {
    QList<QList<ChargeSample>> result;
    for (const ChargeSample& sample : samples) {
        if (!result.isEmpty() && !result.last().isEmpty() &&
            sample.t.secondsSince(result.last().last().t) <= kBreakAfterSeconds) {
            result.last().append(sample);
            continue;
        }
        result.append({sample});
    }
    return result;
}

// The earlier sample of a pair decides whether the time between them counts as plugged in. Plugged
// then unplugged gives a span, unplugged then plugged gives none, and a pair further apart than
// kPluggedSpanSeconds is left out because the state in between is unknown. Fewer than two samples
// give no spans.
QList<std::pair<ChargeSample, ChargeSample>> BatteryTimelineCard::pluggedSpans(
    const QList<ChargeSample>& samples) {
    QList<std::pair<ChargeSample, ChargeSample>> spans;
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const ChargeSample& earlier = samples[i - 1];
        const ChargeSample& later = samples[i];
        if (earlier.plugged && later.t.secondsSince(earlier.t) <= kPluggedSpanSeconds)
            spans.append({earlier, later});
    }
    return spans;
}

// Merges stretches that overlap or touch into separate bands in time order. For example 0–10, 5–8,
// 10–20 and 25–30 become 0–20 and 25–30. The list is taken by value because it is reordered in
// place.
QList<BatteryTimelineCard::Band> BatteryTimelineCard::joinedBands(QList<Band> stretches) {
    // Reversed stretches are turned round first; the sort and the merge below rely on start not
    // being after end.
    for (Band& stretch : stretches) {
        if (stretch.end < stretch.start) std::swap(stretch.start, stretch.end);
    }
    std::sort(stretches.begin(), stretches.end(),
              [](const Band& a, const Band& b) { return a.start < b.start; });
    QList<Band> bands;
    for (const Band& stretch : stretches) {
        if (!bands.isEmpty() && !(bands.last().end < stretch.start)) {
            // The later end wins, because a stretch may lie wholly inside the band: 5–8 must not
            // shorten 0–10.
            bands.last().end = std::max(bands.last().end, stretch.end);
            continue;
        }
        bands.append(stretch);
    }
    return bands;
}

// Neighbouring spans share a sample, so joining them turns a long charge into one band instead of
// one per pair of samples.
QList<BatteryTimelineCard::Band> BatteryTimelineCard::pluggedBands(const QList<ChargeSample>& samples) {
    QList<Band> stretches;
    for (const auto& [earlier, later] : pluggedSpans(samples)) stretches.append({earlier.t, later.t});
    return joinedBands(std::move(stretches));
}

// A linear search by distance in time. The comparison is strict, so on a tie the sample listed
// first wins: 5 between samples at 0 and 10 picks 0. No moment or no samples gives nothing.
std::optional<ChargeSample> BatteryTimelineCard::nearestSample(const std::optional<Date>& selected,
                                                               const QList<ChargeSample>& samples) {
    if (!selected || samples.isEmpty()) return std::nullopt;
    const ChargeSample* nearest = &samples.first();
    for (const ChargeSample& sample : samples) {
        if (std::abs(sample.t.secondsSince(*selected)) < std::abs(nearest->t.secondsSince(*selected)))
            nearest = &sample;
    }
    return *nearest;
}

// A negative age means the clock was set back since the content was worked out; that counts as out
// of date too.
bool BatteryTimelineCard::isCurrent(Date shownNow, Date now) {
    const double age = now.secondsSince(shownNow);
    return age >= 0 && age <= kCurrentForSeconds;
}

QString BatteryTimelineCard::momentText(Date moment, Range range) {
    return range == Range::Week ? mediumDateTimeText(moment) : shortTimeText(moment);
}

// Builds one to three cells: use on battery comes first, then the average if there was enough time
// on battery, then the fastest drop if there is one.
QList<HistoryDrawing::StatCell> BatteryTimelineCard::statistics(const TimelineSummary& summary, Range range) {
    QList<HistoryDrawing::StatCell> cells;
    const bool onBattery = summary.onBatterySeconds > 0;
    // Whole minutes, rounded down: 119 seconds count as 1 minute.
    const auto minutes = static_cast<qint64>(std::trunc(summary.onBatterySeconds / kSecondsPerMinute));
    cells.append({localized("Used on battery"),
                  onBattery ? localized("%lld%% in %@", {summary.usedPercent, formatDuration(minutes)})
                            : localized("Not on battery")});
    if (summary.onBatterySeconds >= kAverageFromSeconds) {
        // Percent divided by hours: 12 percent over 14400 seconds, which is 4 hours, gives 3 per
        // hour.
        const double perHour =
            static_cast<double>(summary.usedPercent) / (summary.onBatterySeconds / kSecondsPerHour);
        cells.append({localized("Average"), localized("%@%% per hour", {formatNumber(perHour, 0)})});
    }
    // This cell has to stay last: layOut takes the last cell for the fastest drop whenever
    // steepest is set, and gives it no spacer.
    if (summary.steepest) {
        cells.append({localized("Fastest drop"), momentText(summary.steepest->start, range) +
                                                     QString::fromUtf8(" \u2212") +
                                                     QString::number(summary.steepest->drop) + "%"});
    }
    return cells;
}

// Joins the time, the charge and, where known, a reason: being plugged in takes precedence, and
// otherwise the top app around that moment is looked up in the window. With neither, the caption
// ends after the percentage.
QString BatteryTimelineCard::selectionCaption(const ChargeSample& sample, const QList<ChargeSample>& window,
                                              Range range) {
    QStringList parts{momentText(sample.t, range), QString::number(sample.pct) + "%"};
    if (sample.plugged) {
        parts.append(localized("Plugged in"));
    } else if (auto app = TimelineStore::topApp(sample.t, window, kTopAppWindowSeconds)) {
        parts.append(app->name);
    }
    return parts.join(QString::fromUtf8(" · "));
}

QList<Date> BatteryTimelineCard::xAxisMarks(Range range, Date start, Date now) {
    QList<Date> marks;
    if (now < start) return marks;
    const QDateTime from = start.toDateTime().toLocalTime();
    if (range == Range::Week) {
        // Starts at the midnight before the window, which is dropped unless the window begins
        // exactly then. From Monday 15:00 to the next Monday 15:00 this gives seven marks, Tuesday
        // to Monday. startOfDay() is used because in some time zones a clock change skips 00:00.
        for (QDate day = from.date();; day = day.addDays(1)) {
            const Date midnight = Date::fromDateTime(day.startOfDay());
            if (now < midnight) break;
            if (!(midnight < start)) marks.append(midnight);
        }
        return marks;
    }
    // Whole hours in local time (a daylight-saving change moves them, not the rule): each day's
    // hours on the stride, but one a change skips. Each is worked out once: every conversion of a
    // local time may ask the system for its time zone afresh.
    const QDate last = now.toDateTime().toLocalTime().date();
    for (QDate day = from.date(); day <= last; day = day.addDays(1)) {
        for (int hour = 0; hour < static_cast<int>(kDayHours); hour += kDayMarkEveryHours) {
            const QDateTime local(day, QTime(hour, 0));
            // A local time skipped by a clock change may come out as invalid or moved to another
            // hour. Both are tested, since a moved one would put a mark off the stride.
            if (!local.isValid() || local.time() != QTime(hour, 0)) continue;
            const Date moment = Date::fromDateTime(local);
            // Both ends are included: 15:00 to 15:00 gives 18, 0, 6 and 12 o'clock, while 12:00 to
            // 12:00 gives five marks, with 12 at either end.
            if (!(moment < start) && !(now < moment)) marks.append(moment);
        }
    }
    return marks;
}

QString BatteryTimelineCard::xAxisLabel(Date mark, Range range) {
    return range == Range::Week ? shortWeekdayText(mark) : hourText(mark);
}

// Works out what the card shows from its arguments, so a given time and sample list can be tried
// without a widget. The order matters: the window comes first, the summary, runs, bands and
// selection are taken from it, and the statistics from the summary.
BatteryTimelineCard::Content BatteryTimelineCard::contentOf(const QList<ChargeSample>& storedSamples,
                                                            Range range, const std::optional<Date>& selected,
                                                            Date now, const QTimeZone& timeZone) {
    Content content;
    content.now = now;
    content.range = range;
    // The chart's left edge, counted back from the same now that cuts the window: 24 hours are
    // 86400 seconds, a week 604800.
    content.start = now.addingSeconds(-windowHours(range) * kSecondsPerHour);
    content.window = TimelineStore::recentOf(storedSamples, windowHours(range), now);
    content.summary = TimelineStore::summary(content.window, timeZone);
    content.runs = runs(content.window);
    content.pluggedBands = pluggedBands(content.window);
    QList<Band> asleep;
    for (const TimelineSummary::Gap& gap : content.summary.gaps) asleep.append({gap.start, gap.end});
    content.asleepBands = joinedBands(std::move(asleep));
    // Matched against the window, not the stored samples, so a picked moment that has slid out of
    // the window moves to the nearest sample still shown.
    content.selected = nearestSample(selected, content.window);
    content.statistics = statistics(content.summary, range);
    return content;
}

// --- Layout ---

BatteryTimelineCard::Layout BatteryTimelineCard::layOut(double width, const Content& content,
                                                        const Metrics& m) {
    using namespace HistoryDrawing;
    // Pure geometry, filled from top to bottom: y is the top of the next part and moves down past
    // each part placed. Parts that are absent keep their empty rectangles.
    Layout layout;
    const double left = m.padding;
    // At least 1, so that a card narrower than its padding does not give the parts a zero or
    // negative width.
    const double inner = std::max(1.0, width - 2 * m.padding);

    // Header: the title and the picker share their first baseline.
    const QFont title = titleFont();
    const QFontMetricsF segmentMetrics(segmentFont(false));
    const double segmentHeight = lineHeight(segmentFont(false)) + 2 * m.segmentPaddingY;
    double segmentWidths[2];
    for (int i = 0; i < 2; ++i) {
        // Measured in the font the segment will be painted in and rounded up, so a fraction of a
        // pixel does not cut the title.
        segmentWidths[i] =
            std::ceil(
                QFontMetricsF(segmentFont(i == position(content.range))).horizontalAdvance(segmentTitle(i))) +
            2 * m.segmentPaddingX;
    }
    const QSizeF picker(segmentWidths[0] + segmentWidths[1] + 2 * m.pickerPadding,
                        segmentHeight + 2 * m.pickerPadding);
    const double pickerBaseline = m.pickerPadding + m.segmentPaddingY + segmentMetrics.ascent();
    const double titleAscent = QFontMetricsF(title).ascent();
    // The deeper of the two first baselines sets the line. With a title ascent of 14 and a picker
    // baseline of 17, the picker sits at the top and the title 3 lower.
    const double baseline = std::max(titleAscent, pickerBaseline);
    const double top = m.padding;
    layout.picker = QRectF(QPointF(left + inner - picker.width(), top + baseline - pickerBaseline), picker);
    layout.segments[0] = QRectF(layout.picker.left() + m.pickerPadding, layout.picker.top() + m.pickerPadding,
                                segmentWidths[0], segmentHeight);
    layout.segments[1] = layout.segments[0].translated(segmentWidths[0], 0);
    layout.segments[1].setWidth(segmentWidths[1]);
    // The title gets what the right-aligned picker leaves, down to zero; paintHeader shortens the
    // text to this width.
    layout.title = QRectF(left, top + baseline - titleAscent,
                          std::max(0.0, inner - picker.width() - kTitleToPickerGap), lineHeight(title));
    double y = std::max(layout.title.bottom(), layout.picker.bottom()) + m.spacing;

    // Without samples the note replaces the chart and the parts below it, and the height ends
    // right after it.
    if (content.isEmpty()) {
        const NoteLayout note =
            layOutNote(captionFont(), localized(QString::fromUtf8(kEmptyNote)), kEmptySymbol, inner);
        layout.emptyNote = QRectF(left, y, inner, note.height);
        layout.height = layout.emptyNote.bottom() + m.padding;
        return layout;
    }

    layout.chart = QRectF(left, y, inner, m.chartHeight);
    layout.plot = TimelineChart::plotRect(layout.chart, m);
    y = layout.chart.bottom() + m.spacing;

    QList<double> widths;
    QList<bool> spacerAfter;
    double rowHeight = 0;
    for (qsizetype i = 0; i < content.statistics.size(); ++i) {
        const QSizeF size = statCellSize(content.statistics[i]);
        widths.append(size.width());
        rowHeight = std::max(rowHeight, size.height());
        // Every cell but the fastest drop keeps a spacer after it.
        spacerAfter.append(!(content.summary.steepest && i == content.statistics.size() - 1));
    }
    layout.statistics = QRectF(left, y, inner, rowHeight);
    for (double x : spreadRow(widths, spacerAfter, inner, m.statsMinSpacer))
        layout.statisticLefts.append(left + x);
    y = layout.statistics.bottom() + m.spacing;

    if (!content.summary.topApps.isEmpty()) {
        // No spacing is added after the heading here because the loop adds topAppsSpacing before
        // each row, the first included.
        layout.topAppsTitle = QRectF(left, y, inner, lineHeight(caption2Font()));
        y = layout.topAppsTitle.bottom();
        for (qsizetype i = 0; i < content.summary.topApps.size(); ++i) {
            y += m.topAppsSpacing;
            layout.topAppRows.append(QRectF(left, y, inner, lineHeight(captionFont())));
            y += lineHeight(captionFont());
        }
        y += m.spacing;
    }

    layout.legend = QRectF(left, y, inner, std::max(m.swatchSize, lineHeight(caption2Font())));
    layout.height = layout.legend.bottom() + m.padding;
    return layout;
}

// --- The view ---

BatteryTimelineCard::BatteryTimelineCard(TimelineStore& timeline, Defaults settings, QWidget* parent)
    : CardBackground(nullptr, Metrics{}.cornerRadius, parent),
      timeline_(&timeline),
      settings_(std::move(settings)),
      clock_(&Clock::system()) {
    setObjectName("battery-timeline-card");
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth() and the card would get the height
    // of its size hint whatever its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(localized("Battery timeline"));
    // The keyboard picks moments too: Tab reaches the chart, Left and Right walk its samples.
    setFocusPolicy(Qt::TabFocus);
    // The buttons take the clicks and keep the checked state over the segments that paintHeader
    // draws. They must exist before the refresh() below, which places them. position is captured
    // by value because the loop variable is gone when a click arrives.
    for (int position = 0; position < 2; ++position) {
        auto* button = PaintedControlButton::inPanel(segmentTitle(position), this);
        button->setObjectName(QStringLiteral("timeline-range-%1").arg(position));
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, [this, position] { setRange(position); });
        rangeButtons_[static_cast<std::size_t>(position)] = button;
    }
    connect(&timeline, &TimelineStore::samplesChanged, this, &BatteryTimelineCard::refresh);
    refresh();
}

// The choice is stored first because refresh() reads the range back through range(). The picked
// moment is dropped, as one from the week may lie outside the day.
void BatteryTimelineCard::setRange(int position) {
    settings_.setText(kRangeKey, rangeText(position == 1 ? Range::Week : Range::Day));
    selected_.reset();
    refresh();
}

void BatteryTimelineCard::setSelected(const std::optional<Date>& moment) {
    selected_ = moment;
    refresh();
}

// Keeps the address, so the clock must outlive the card or be replaced before it goes.
void BatteryTimelineCard::setClock(const Clock& clock) {
    clock_ = &clock;
    refresh();
}

void BatteryTimelineCard::refresh() {
    // If the timeline is gone the card carries on with no samples and shows the empty note.
    const QList<ChargeSample> samples = timeline_ ? timeline_->samples() : QList<ChargeSample>();
    const Content fresh = contentOf(samples, range(), selected_, clock_->now());
    // Compared before content_ is overwritten. Picking a moment also comes through here, on each
    // move of a drag, so the parent is asked to lay out again only when these parts differ.
    const bool heightMayChange = fresh.isEmpty() != content_.isEmpty() ||
                                 fresh.summary.topApps.size() != content_.summary.topApps.size() ||
                                 fresh.range != content_.range;
    content_ = fresh;
    // Cached layouts were measured from the old content; they have to go before
    // placeRangeButtons() asks for the current one.
    layouts_.clear();
    QStringList description;
    for (const HistoryDrawing::StatCell& cell : content_.statistics)
        description.append(cell.title + ": " + cell.value);
    setAccessibleDescription(description.join(". "));
    // The number tells pictures of the old content from those of the new; prepareChart and
    // paintEvent both pass it to chart_.
    ++contentGeneration_;
    chart_.clear();
    if (heightMayChange) updateGeometry();
    placeRangeButtons();
    prepareChart();
    update();
}

// The segments' widths follow the chosen range, whose title is bolder.
void BatteryTimelineCard::placeRangeButtons() {
    const Layout layout = currentLayout();
    const int chosen = position(content_.range);
    for (int i = 0; i < 2; ++i) {
        PaintedControlButton* button = rangeButtons_[static_cast<std::size_t>(i)];
        button->setChecked(i == chosen);
        button->placeInside(layout.segments[i], Metrics{}.segmentCornerRadius);
    }
}

void BatteryTimelineCard::prepareChart() {
    // There is nothing to draw ahead for a hidden, empty or zero-width card. showEvent and
    // resizeEvent call this again once that may have changed.
    if (!isVisible() || content_.isEmpty() || width() <= 0) return;
    chart_.prepareFor(
        *this, contentGeneration_, currentLayout().plot,
        [this](const QRectF& plot, Appearance appearance) { return chartMarks(plot, appearance); });
}

ChartPicture::Draw BatteryTimelineCard::chartMarks(const QRectF& plot, Appearance appearance) const {
    // The content is copied into the closure and the card itself is not captured, because the
    // drawing may run on a worker while refresh() replaces content_.
    return [content = content_, plot, appearance](QPainter& painter) {
        TimelineChart::paintMarks(painter, plot, content, Metrics{}, appearance);
    };
}

// Layouts are kept per width, since sizing, hit testing and painting ask for the same one
// repeatedly. The cache holds until the content or the font, style or language changes.
BatteryTimelineCard::Layout BatteryTimelineCard::layoutAt(int width) const {
    return layouts_.at(width, [&] { return layOut(width, content_); });
}

int BatteryTimelineCard::heightForWidth(int width) const {
    // Rounded up, so the bottom padding does not lose a fraction of a pixel: 452.1 becomes 453.
    return static_cast<int>(std::ceil(layoutAt(width).height));
}

QSize BatteryTimelineCard::sizeHint() const {
    constexpr int kPanelContentWidth = 368;
    return {kPanelContentWidth, heightForWidth(kPanelContentWidth)};
}

QSize BatteryTimelineCard::minimumSizeHint() const {
    // Never wider than it is given; as high as its content at the width it has.
    return {0, heightForWidth(std::max(1, width()))};
}

void BatteryTimelineCard::showEvent(QShowEvent* event) {
    CardBackground::showEvent(event);
    // Shown right after it was worked out (a card built to be shown), what it shows is current.
    if (content_.range == range() && isCurrent(content_.now, clock_->now())) {
        prepareChart();
        return;
    }
    refresh();
}

void BatteryTimelineCard::resizeEvent(QResizeEvent* event) {
    CardBackground::resizeEvent(event);
    // The picker is aligned to the right edge, so its buttons move with the width.
    placeRangeButtons();
    prepareChart();
}

bool BatteryTimelineCard::event(QEvent* event) {
    const bool handled = CardBackground::event(event);
    // The picture is drawn for one appearance, so a change of appearance needs another one
    // prepared.
    if (ViewAppearance::changes(event)) prepareChart();
    return handled;
}

void BatteryTimelineCard::changeEvent(QEvent* event) {
    // Cleared before the base class handles the change, so a size asked for meanwhile is not
    // answered from old measurements.
    layouts_.clear();  // a font, style or language change measures anew
    CardBackground::changeEvent(event);
}

void BatteryTimelineCard::mousePressEvent(QMouseEvent* event) {
    const Layout layout = currentLayout();
    const QPointF at = event->position();
    // A press on the plot picks a moment and starts a drag. A press elsewhere on the card lets the
    // picked moment go and is passed on to the base class.
    if (!content_.isEmpty() && layout.plot.contains(at)) {
        dragging_ = true;
        selectAt(at);
        return;
    }
    if (selected_) setSelected(std::nullopt);
    CardBackground::mousePressEvent(event);
}

void BatteryTimelineCard::mouseMoveEvent(QMouseEvent* event) {
    // A drag that began on the plot follows the pointer, also past the plot's ends.
    if (dragging_ && (event->buttons() & Qt::LeftButton) && !content_.isEmpty()) {
        selectAt(event->position());
        return;
    }
    CardBackground::mouseMoveEvent(event);
}

void BatteryTimelineCard::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    CardBackground::mouseReleaseEvent(event);
}

// Left and Right pick the previous and the next sample (the first from the latest); Escape lets
// the picked moment go.
void BatteryTimelineCard::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // With nothing picked, Escape falls through to the base class instead of being used up here.
    if (key == Qt::Key_Escape && selected_) {
        setSelected(std::nullopt);
        return;
    }
    if (content_.isEmpty() || (key != Qt::Key_Left && key != Qt::Key_Right)) {
        CardBackground::keyPressEvent(event);
        return;
    }
    const QList<ChargeSample>& window = content_.window;
    // With nothing picked, either key starts at the latest sample. In a window of ten that is
    // index 9; Left then gives 8. The clamp below makes Left stay at 0 and Right stay at 9.
    qsizetype index = window.size() - 1;
    if (content_.selected) index = window.indexOf(*content_.selected) + (key == Qt::Key_Left ? -1 : 1);
    // The time is copied into a temporary optional for the call, so it stays valid when refresh()
    // replaces the content_ that window refers to.
    setSelected(window[std::clamp<qsizetype>(index, 0, window.size() - 1)].t);
}

// The horizontal place alone decides. The moment under the pointer is kept as it is, and contentOf
// finds the nearest sample anew at each refresh.
void BatteryTimelineCard::selectAt(const QPointF& position) {
    const QRectF plot = currentLayout().plot;
    setSelected(TimelineChart::momentAt(position.x(), plot, content_.start, content_.now));
}

// --- Painting ---

namespace {

void paintHeader(QPainter& painter, const BatteryTimelineCard::Layout& layout,
                 BatteryTimelineCard::Range range, const BatteryTimelineCard::Metrics& m,
                 Appearance appearance) {
    using namespace HistoryDrawing;
    const QFont title = titleFont();
    painter.setFont(title);
    painter.setPen(SystemColors::label.resolve(appearance));
    painter.drawText(QPointF(layout.title.left(), layout.title.top() + QFontMetricsF(title).ascent()),
                     MeasuredText::elided(title, localized("Battery timeline"), layout.title.width()));

    // The picker's track, stroked inside its edge.
    const double half = m.pickerBorderWidth / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::insetFill.resolve(appearance));
    painter.drawRoundedRect(layout.picker, m.pickerCornerRadius, m.pickerCornerRadius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::insetStroke.resolve(appearance), m.pickerBorderWidth));
    // Half the stroke's width is taken off the sides and the radius: a 1-point border moves in by
    // 0.5, so its outer edge meets that of the fill.
    painter.drawRoundedRect(layout.picker.adjusted(half, half, -half, -half), m.pickerCornerRadius - half,
                            m.pickerCornerRadius - half);

    const int selected = BatteryTimelineCard::position(range);
    for (int i = 0; i < 2; ++i) {
        const QRectF segment = layout.segments[i];
        const bool isSelected = i == selected;
        if (isSelected) {
            // The shadow goes first, so the segment's own fill covers its middle and the soft rim
            // remains.
            paintRoundedShadow(painter, segment, m.segmentCornerRadius,
                               Palette::timelineSegmentShadow.resolve(appearance), m.segmentShadowBlur,
                               m.segmentShadowOffsetY);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::timelineSegmentFill.resolve(appearance));
            painter.drawRoundedRect(segment, m.segmentCornerRadius, m.segmentCornerRadius);
        }
        const QFont font = segmentFont(isSelected);
        painter.setFont(font);
        painter.setPen((isSelected ? SystemColors::label : SystemColors::secondaryLabel).resolve(appearance));
        painter.drawText(QPointF(segment.left() + m.segmentPaddingX,
                                 segment.top() + m.segmentPaddingY + QFontMetricsF(font).ascent()),
                         segmentTitle(i));
    }
}

void paintStatistics(QPainter& painter, const BatteryTimelineCard::Layout& layout,
                     const BatteryTimelineCard::Content& content, Appearance appearance) {
    // The width offered to a cell runs to the right edge of the row, not to the next cell;
    // spreadRow has already kept the cells apart.
    for (qsizetype i = 0; i < content.statistics.size() && i < layout.statisticLefts.size(); ++i) {
        const double left = layout.statisticLefts[i];
        HistoryDrawing::paintStatCell(painter, QPointF(left, layout.statistics.top()), content.statistics[i],
                                      layout.statistics.right() - left, appearance);
    }
}

void paintTopApps(QPainter& painter, const BatteryTimelineCard::Layout& layout,
                  const BatteryTimelineCard::Content& content, Appearance appearance) {
    using namespace HistoryDrawing;
    if (layout.topAppRows.isEmpty()) return;
    const QColor secondary = SystemColors::secondaryLabel.resolve(appearance);
    const QFont heading = caption2Font();
    painter.setFont(heading);
    painter.setPen(secondary);
    painter.drawText(
        QPointF(layout.topAppsTitle.left(), layout.topAppsTitle.top() + QFontMetricsF(heading).ascent()),
        localized("Used the most on battery"));
    const QFont font = captionFont();
    const QFontMetricsF metrics(font);
    constexpr double kNameToEnergyGap = 8;
    for (qsizetype i = 0; i < layout.topAppRows.size() && i < content.summary.topApps.size(); ++i) {
        const QRectF row = layout.topAppRows[i];
        const AppDrain& app = content.summary.topApps[i];
        const QString energy = OpenAppsModel::energyText(app.wh);
        const double energyWidth = TabularText::width(font, energy);
        const double baseline = row.top() + metrics.ascent();
        painter.setFont(font);
        painter.setPen(SystemColors::label.resolve(appearance));
        // The energy is aligned right and the name gets the rest: in a row 340 wide with an energy
        // text of 50, the name has 282 after the gap of 8.
        painter.drawText(QPointF(row.left(), baseline),
                         elidedLine(font, app.name, row.width() - energyWidth - kNameToEnergyGap));
        painter.setPen(secondary);
        TabularText::draw(painter, font, QPointF(row.right() - energyWidth, baseline), energy);
    }
}

void paintLegend(QPainter& painter, const QRectF& legend, const BatteryTimelineCard::Metrics& m,
                 Appearance appearance) {
    const QFont font = HistoryDrawing::caption2Font();
    const QFontMetricsF metrics(font);
    double x = legend.left();
    for (const LegendItem& item : kLegend) {
        const QRectF swatch(x, legend.center().y() - m.swatchSize / 2, m.swatchSize, m.swatchSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(HistoryDrawing::withOpacity(item.color->resolve(appearance), item.opacity));
        painter.drawRoundedRect(swatch, m.swatchCornerRadius, m.swatchCornerRadius);
        const QString label = localized(QString::fromUtf8(item.label));
        painter.setFont(font);
        painter.setPen(SystemColors::secondaryLabel.resolve(appearance));
        const double textLeft = swatch.right() + m.legendItemSpacing;
        // Centres the text's line on the swatch's middle. With the middle at 100, a height of 14
        // and an ascent of 11, the baseline is at 104.
        painter.drawText(QPointF(textLeft, legend.center().y() - metrics.height() / 2 + metrics.ascent()),
                         label);
        // The next item starts after this label's measured width, so translated labels of other
        // lengths do not overlap.
        x = textLeft + MeasuredText::advance(font, label) + m.legendSpacing;
    }
}

}  // namespace

void BatteryTimelineCard::paintEvent(QPaintEvent* event) {
    CardBackground::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Appearance appearance = ViewAppearance::of(this);
    const Metrics m;
    const Layout layout = layoutAt(width());
    paintHeader(painter, layout, content_.range, m, appearance);
    if (content_.isEmpty()) {
        // Laid out again at the width layOut used, so the note fills exactly the height reserved
        // for it.
        const HistoryDrawing::NoteLayout note = HistoryDrawing::layOutNote(
            HistoryDrawing::captionFont(), localized(QString::fromUtf8(kEmptyNote)), kEmptySymbol,
            layout.emptyNote.width());
        HistoryDrawing::paintNote(painter, note, layout.emptyNote.topLeft(), HistoryDrawing::captionFont(),
                                  localized(QString::fromUtf8(kEmptyNote)), kEmptySymbol, appearance);
        return;
    }
    // The parts under the chart first: they never overlap it, and the chart's picture, drawn on a
    // worker since the card was shown, has the more time to be ready.
    paintStatistics(painter, layout, content_, appearance);
    paintTopApps(painter, layout, content_, appearance);
    paintLegend(painter, layout.legend, m, appearance);
    // The generation, appearance and plot passed on match those given to prepareFor, which lets a
    // prepared picture be recognised. The inner callable paints the same marks directly from
    // content_.
    TimelineChart::paint(painter, layout.chart, layout.plot, content_, m, appearance, [&](QPainter& onto) {
        chart_.paint(onto, contentGeneration_, appearance, layout.plot, [&](QPainter& marks) {
            TimelineChart::paintMarks(marks, layout.plot, content_, m, appearance);
        });
    });
}
