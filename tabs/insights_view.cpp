/*
 * Turns battery readings, health history, sleep sessions and heat events into the contents of five
 * cards, and runs the exports offered below them. Data flows one way: a change signal or a show
 * event calls refresh, which reads the sources again, passes them to the static card builders and
 * hands the results to the cards. The builders depend on their arguments rather than on the view's
 * state, so they can be called without a view. The exports read the sources at the moment they run
 * and end in reveal, which keeps the resulting path, switches the note and opens the file viewer.
 */
#include "tabs/insights_view.h"

#include "battery/battery_monitor.h"
#include "battery/formatting.h"
#include "platform/file_viewer.h"
#include "platform/localization.h"
#include "tabs/charge_view_rules.h"
#include "tabs/insights_export_area.h"
#include "tabs/report_card_view.h"
#include "ui/palette.h"
#include "ui/system_colors.h"

#include <QAction>
#include <QVBoxLayout>

#include <algorithm>

// The clock is held by reference and must outlive the view. The monitor, heat log and detective
// are not owned; they are held in QPointers, which turn null when the object is destroyed, so
// later code tests them before use.
InsightsView::InsightsView(BatteryMonitor* monitor, HeatEventLog* heatLog, SleepDrainDetective* sleep, bool active,
                           std::optional<QList<HealthSample>> qaHistory, const Clock& clock, QWidget* parent)
    : QWidget(parent),
      monitor_(monitor),
      heatLog_(heatLog),
      sleep_(sleep),
      qaHistory_(std::move(qaHistory)),
      clock_(clock),
      active_(active),
      revealer_(Platform::revealInFileViewer) {
    setObjectName("insights-view");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const InsightsViewMetrics metrics;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(metrics.spacing));
    forecast_ = new InsightsCard("insights-forecast", clock_, this);
    coach_ = new InsightsCard("insights-coach", clock_, this);
    benchmark_ = new InsightsCard("insights-benchmark", clock_, this);
    sleepCard_ = new InsightsCard("insights-sleep", clock_, this);
    heat_ = new InsightsCard("insights-heat", clock_, this);
    exportArea_ = new InsightsExportArea(this);
    // The order of this list is the order of the parts from top to bottom.
    for (QWidget* part : std::initializer_list<QWidget*>{forecast_, coach_, benchmark_, sleepCard_, heat_, exportArea_})
        column->addWidget(part);

    // PNG and PDF share one path and differ in the exporter function they pass.
    connect(exportArea_->exportButton(), &QAbstractButton::clicked, this,
            [this] { exportReportCard(ReportCardView::exportPNG); });
    connect(exportArea_->pdfAction(), &QAction::triggered, this,
            [this] { exportReportCard(DataExport::exportReportPDF); });
    connect(exportArea_->historyAction(), &QAction::triggered, this, &InsightsView::exportHistory);
    connect(exportArea_->timelineAction(), &QAction::triggered, this, &InsightsView::exportTimeline);
    connect(exportArea_->everythingAction(), &QAction::triggered, this, &InsightsView::exportEverything);

    if (monitor_) {
        connect(monitor_, &BatteryMonitor::snapshotChanged, this, &InsightsView::refresh);
        // A given qaHistory replaces the stored samples in history(), so changes in the store
        // could not alter the forecast and are not listened to.
        if (!qaHistory_) connect(&monitor_->store(), &HistoryStore::samplesChanged, this, &InsightsView::refresh);
    }
    if (heatLog_) connect(heatLog_, &HeatEventLog::eventsChanged, this, &InsightsView::refresh);
    if (sleep_) connect(sleep_, &SleepDrainDetective::sessionsChanged, this, &InsightsView::refresh);
    // Fills the cards at once, because the connections above act only on later changes.
    refresh();
}

InsightsView::~InsightsView() = default;

// Becoming active just records the state; becoming inactive also forgets the last export. A
// repeated call with the same state does nothing.
void InsightsView::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active) return;
    // The note is gone when the tab is shown again; there is nothing to animate.
    exportedURL_.reset();
    exportArea_->setNoteShown(false);
}

void InsightsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The forecast depends on the current time, and time passing sends no signal here, so the
    // cards are brought up to date whenever the view is shown.
    refresh();
}

std::optional<BatterySnapshot> InsightsView::snapshot() const {
    return monitor_ ? monitor_->snapshot() : std::nullopt;
}

// The substitute history wins even when there is a monitor; without either the list is empty.
QList<HealthSample> InsightsView::history() const {
    if (qaHistory_) return *qaHistory_;
    return monitor_ ? monitor_->store().samples() : QList<HealthSample>{};
}

// Takes the reading once, so that the forecast, the tips, the benchmark and the state of the
// export controls all describe the same moment. Missing sources become empty lists, which the
// sleep and heat cards answer with a sentence.
void InsightsView::refresh() {
    const std::optional<BatterySnapshot> reading = snapshot();
    forecast_->setContent(forecastCard(healthForecast(history(), reading, clock_.now())));
    coach_->setContent(coachCard(coachTips(reading)));
    const std::optional<CohortBenchmark> benchmark = cohortBenchmark(reading);
    // Without a benchmark the card is hidden and keeps its former content; when one returns, the
    // content is replaced before the card is shown. Changing the child's visibility does not send
    // this view a show event, so refresh does not call itself through showEvent.
    if (benchmark) benchmark_->setContent(benchmarkCard(*benchmark));
    benchmark_->setVisible(benchmark.has_value());
    sleepCard_->setContent(sleepCard(sleep_ ? sleep_->sessions() : QList<SleepDrainDetective::Session>{}));
    heat_->setContent(
        heatCard(heatLog_ ? heatLog_->events() : QList<HeatEventLog::HeatEvent>{}, usesFahrenheit()));
    exportArea_->setControlsEnabled(reading.has_value());
}

void InsightsView::exportReportCard(const ReportExporter& exporter) {
    const std::optional<BatterySnapshot> reading = snapshot();
    // Returns before reveal, so a call without a reading leaves the previous path and note as they
    // were. An exporter that gives nothing does go through reveal and clears them.
    if (!reading) return;
    reveal(exporter(*reading, QString::fromLatin1(kProductName)));
}

void InsightsView::exportHistory() {
    // Reads the store directly instead of history(), so a substitute history is shown in the
    // forecast but not exported.
    reveal(DataExport::exportHistoryCSV(monitor_ ? monitor_->store().samples() : QList<HealthSample>{}));
}

void InsightsView::exportTimeline() {
    reveal(DataExport::exportTimelineCSV(monitor_ ? monitor_->timeline().samples() : QList<ChargeSample>{}));
}

void InsightsView::exportEverything() {
    reveal(DataExport::exportDataJSON(everything(clock_.now())));
}

// An empty result is stored too, which removes the note of an earlier export. The revealer is
// tested because setRevealer may have been given an empty function.
void InsightsView::reveal(const std::optional<QString>& url) {
    exportedURL_ = url;
    exportArea_->setNoteShown(url.has_value());
    if (url && revealer_) revealer_(*url);
}

// The summary is built even without a reading, from an empty optional. A source that is absent
// leaves its part of the bundle at its default. As in exportHistory, the history is the stored
// one.
DataExport::Bundle InsightsView::everything(Date now) const {
    DataExport::Bundle bundle;
    bundle.summary = DataExport::SnapshotSummary::of(snapshot(), now);
    if (monitor_) bundle.history = monitor_->store().samples();
    if (heatLog_) bundle.heatEvents = heatLog_->events();
    if (sleep_) bundle.sleepSessions = sleep_->sessions();
    return bundle;
}

InsightsCardContent InsightsView::forecastCard(const HealthForecast& forecast) {
    return {localized("Health Forecast"),
            QStringLiteral("chart.line.downtrend.xyaxis"),
            {InsightsText{forecast.headline, InsightsText::Style::Headline},
             InsightsText{forecast.detail, InsightsText::Style::Caption2}}};
}

// A tip goes in as its own kind of block, in the order given; with no tips the card has just its
// heading.
InsightsCardContent InsightsView::coachCard(const QList<CoachTip>& tips) {
    InsightsCardContent card{localized("Charging Coach"), QStringLiteral("lightbulb"), {}};
    for (const CoachTip& tip : tips) card.blocks.append(tip);
    return card;
}

InsightsCardContent InsightsView::benchmarkCard(const CohortBenchmark& benchmark) {
    // The cells form a single block, so they count as one element of the card beside the headline
    // and the note.
    InsightsCardContent card{localized("Benchmark"),
                             QStringLiteral("chart.bar"),
                             {InsightsText{benchmark.headline, InsightsText::Style::Caption}, benchmarkCells(benchmark)}};
    if (benchmarkShowsNote(benchmark)) {
        card.blocks.append(InsightsText{
            localized(
                "“Yours” is the health figure the system reports. “Measured” is the raw gauge reading, "
                "which the forecast and the History chart use. A reported figure may be smoothed, so it "
                "can read higher."),
            InsightsText::Style::Caption2});
    }
    return card;
}

InsightsStatCells InsightsView::benchmarkCells(const CohortBenchmark& benchmark) {
    InsightsStatCells cells{{localized("Expected"), localized("%lld%%", {benchmark.expectedHealth})},
                            {localized("Yours"), localized("%lld%%", {benchmark.actualHealth})}};
    // A measured value below 1 stands for no gauge figure, and its cell is left out instead of
    // showing 0%.
    if (benchmark.measuredHealth >= 1)
        cells.append({localized("Measured"), localized("%lld%%", {benchmark.measuredHealth})});
    return cells;
}

bool InsightsView::benchmarkShowsNote(const CohortBenchmark& benchmark) {
    // The gap counts from exactly 3 points: 82 against 79 shows the note, 81 against 79 does not.
    return benchmark.actualHealth - benchmark.measuredHealth >= kNoteGapPoints;
}

InsightsCardContent InsightsView::sleepCard(const QList<SleepDrainDetective::Session>& sessions) {
    InsightsCardContent card{localized("Sleep Drain"), QStringLiteral("moon.zzz.fill"), {}};
    if (sessions.isEmpty()) {
        card.blocks.append(InsightsText{
            localized("No sleep sessions recorded yet — close the lid tonight and check back."),
            InsightsText::Style::Caption2});
        return card;
    }
    // first(n) requires n to be no larger than the list, hence the min. It takes the front of the
    // list, so showing the newest sessions relies on the list arriving newest first.
    for (const auto& session : sessions.first(std::min(kMaxRows, sessions.size()))) card.blocks.append(sleepRow(session));
    return card;
}

InsightsCardContent InsightsView::heatCard(const QList<HeatEventLog::HeatEvent>& events, bool fahrenheit) {
    InsightsCardContent card{localized("Heat Events"), QStringLiteral("thermometer.high"), {}};
    if (events.isEmpty()) {
        // The threshold appears in this sentence only; the events passed in are not filtered by
        // it.
        card.blocks.append(InsightsText{localized("No heat events recorded (≥%@). All cool so far.",
                                                  {ChargeViewRules::heatText(kHeatThresholdC, fahrenheit)}),
                                        InsightsText::Style::Caption2});
        return card;
    }
    for (const auto& event : events.first(std::min(kMaxRows, events.size())))
        card.blocks.append(heatRow(event, fahrenheit));
    return card;
}

bool InsightsView::isCharged(const SleepDrainDetective::Session& session) {
    // Being plugged in at either end is enough, even if the level fell. The last test catches a
    // charge in between, such as 40 to 55 with no plug at sleep or wake.
    return session.pluggedAtSleep || session.pluggedAtWake || session.wakePercent > session.sleepPercent;
}

InsightsRow InsightsView::sleepRow(const SleepDrainDetective::Session& session) {
    InsightsRow row;
    row.leadTabular = true;
    row.at = session.wakeAt;
    row.details.append(SleepDrainDetective::durationText(session.wakeAt.secondsSince(session.sleepAt)));
    if (isCharged(session)) {
        // A plugged-in sleep may still end lower: 80 to 78 would give -2, so it is held at 0 and
        // reads "+0%".
        row.lead = localized("+%lld%%", {std::max<qint64>(0, session.wakePercent - session.sleepPercent)});
        row.leadColor = SystemColors::green;
        return row;
    }
    // isCharged has ruled out a rise, so the difference cannot be negative: 60 to 57 reads "−3%".
    // Only these rows go on to name a process, the first culprit, since charged ones have already
    // returned.
    row.lead = localized("−%lld%%", {session.sleepPercent - session.wakePercent});
    row.leadColor = SystemColors::orange;
    // Process names come from outside and are drawn as they are.
    if (!session.culprits.isEmpty()) row.details.append(session.culprits.first().name);
    return row;
}

// The peak temperature leads the row. The event's process is optional, and without one the row has
// no details, just the lead and the time.
InsightsRow InsightsView::heatRow(const HeatEventLog::HeatEvent& event, bool fahrenheit) {
    InsightsRow row;
    row.lead = ChargeViewRules::wholeDegreesText(event.peakTempC, fahrenheit);
    row.leadColor = Palette::warnAmber;
    row.at = event.date;
    if (event.topProcess) row.details.append(*event.topProcess);
    return row;
}
