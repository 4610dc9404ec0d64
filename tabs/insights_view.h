#pragma once

#include "battery/battery_snapshot.h"
#include "battery/health_sample.h"
#include "battery/heat_event_log.h"
#include "insights/charging_coach.h"
#include "insights/health_forecast.h"
#include "platform/clock.h"
#include "power/sleep_drain_detective.h"
#include "tabs/data_export.h"
#include "tabs/insights_card.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BatteryMonitor;
class InsightsExportArea;

// The panel's Insights tab: what the battery's records mean, in five cards (Health Forecast,
// Charging Coach, Benchmark, Sleep Drain, Heat Events), and at its foot the way to take them out
// (the report card as PNG or PDF, the history and the charge timeline as CSV, everything as JSON).
// It works everything out from the monitor, the heat log and the sleep-drain records whenever they
// change; it has no timer and changes nothing but the files its exports write.
class InsightsView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kProductName = "Brightwell";
    static constexpr qsizetype kMaxRows = 4;  // sleep and heat rows, newest first
    static constexpr qint64 kHeatThresholdC = 40;
    static constexpr qint64 kNoteGapPoints = 3;  // "Yours" this far above "Measured" explains itself

    // Renders the report card for a reading and a product name, writes it, and gives the file.
    using ReportExporter = std::function<std::optional<QString>(const BatterySnapshot&, const QString&)>;

    // `qaHistory`, when given, stands in for the stored health history (the render modes). The
    // monitor, heat log and detective may be missing: their parts show as empty.
    InsightsView(BatteryMonitor* monitor, HeatEventLog* heatLog, SleepDrainDetective* sleep, bool active,
                 std::optional<QList<HealthSample>> qaHistory = std::nullopt, const Clock& clock = Clock::system(),
                 QWidget* parent = nullptr);
    ~InsightsView() override;

    bool isActive() const { return active_; }
    // The panel is open on this tab (true) or not; turning inactive drops the saved note at once.
    void setActive(bool active);
    // The file the last export wrote; nothing before any, after a failed one, and once inactive.
    const std::optional<QString>& exportedURL() const { return exportedURL_; }
    InsightsExportArea* exportArea() const { return exportArea_; }
    // How a written file is shown (by default the desktop's file manager, with it selected).
    void setRevealer(std::function<void(const QString& path)> revealer) { revealer_ = std::move(revealer); }

    // --- The exports, as the controls run them ---
    // Nothing without a reading; else the exporter's file, revealed.
    void exportReportCard(const ReportExporter& exporter);
    void exportHistory();
    void exportTimeline();
    void exportEverything();
    // Keeps `url` as the last export's file (nothing included) and shows a file in the file manager.
    void reveal(const std::optional<QString>& url);
    // The "Everything (JSON)" document at `now`.
    DataExport::Bundle everything(Date now) const;

    // --- What the cards show, on given values ---
    static InsightsCardContent forecastCard(const HealthForecast& forecast);
    static InsightsCardContent coachCard(const QList<CoachTip>& tips);
    static InsightsCardContent benchmarkCard(const CohortBenchmark& benchmark);
    static InsightsCardContent sleepCard(const QList<SleepDrainDetective::Session>& sessions);
    // Temperatures in the user's unit (`fahrenheit`), as the Power tab's heat alert shows them.
    static InsightsCardContent heatCard(const QList<HeatEventLog::HeatEvent>& events, bool fahrenheit);
    // "Expected" and "Yours", then "Measured" when the gauge gave one (1 % or more).
    static InsightsStatCells benchmarkCells(const CohortBenchmark& benchmark);
    // Whether "Yours" reads 3 or more above "Measured", whatever "Measured" is.
    static bool benchmarkShowsNote(const CohortBenchmark& benchmark);
    // A sleep gained charge, or was plugged in at either end.
    static bool isCharged(const SleepDrainDetective::Session& session);
    static InsightsRow sleepRow(const SleepDrainDetective::Session& session);
    static InsightsRow heatRow(const HeatEventLog::HeatEvent& event, bool fahrenheit);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QList<HealthSample> history() const;
    std::optional<BatterySnapshot> snapshot() const;

    QPointer<BatteryMonitor> monitor_;
    QPointer<HeatEventLog> heatLog_;
    QPointer<SleepDrainDetective> sleep_;
    std::optional<QList<HealthSample>> qaHistory_;
    const Clock& clock_;
    bool active_ = false;
    std::optional<QString> exportedURL_;
    std::function<void(const QString&)> revealer_;

    InsightsCard* forecast_ = nullptr;
    InsightsCard* coach_ = nullptr;
    InsightsCard* benchmark_ = nullptr;
    InsightsCard* sleepCard_ = nullptr;
    InsightsCard* heat_ = nullptr;
    InsightsExportArea* exportArea_ = nullptr;
};
