#pragma once

#include "battery/battery_snapshot.h"
#include "battery/health_sample.h"
#include "platform/clock.h"
#include "platform/defaults.h"
#include "tabs/history_drawing.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class BatteryMonitor;
class BatteryTimelineCard;
class HealthHistorySection;
class HistoryStore;
class LifetimeCard;

// The panel's History tab: the battery timeline card, then the measured capacity over the tracked
// days with a first-to-last comparison (or, before two days are recorded, a note that tracking
// has started), then the lifetime figures the battery's gauge reports. It keeps no state and runs
// no timer: it redraws when the history, the timeline or the reading is published.
class HistoryView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSpacing = 12;

    // The capacity chart's vertical range, whole percents.
    struct CapacityDomain {
        qint64 lower = 0;
        qint64 upper = 0;
        bool operator==(const CapacityDomain&) const = default;
    };
    // From the lowest health − 5 (0 when that is below 1) to the highest + 5 (at most 105, and at
    // least lower + 5); without samples 75 to 105.
    static CapacityDomain capacityDomain(const QList<HealthSample>& samples);

    // "68–95 °F (avg 81.5°)": the lowest and the highest, whole, in the user's unit, with the
    // average when known; "—" when either end is missing.
    static QString temperatureRangeText(std::optional<double> lowestC, std::optional<double> highestC,
                                        std::optional<double> averageC, bool fahrenheit);
    static QString temperatureRangeText(std::optional<double> lowestC, std::optional<double> highestC,
                                        std::optional<double> averageC);
    // "(avg 81.5°)", the average in the user's unit with one decimal.
    static QString averageSuffix(double averageC, bool fahrenheit);

    // "Tracked", "Measured" and "Cycles" from the oldest to the newest of at least two samples.
    static QList<HistoryDrawing::StatCell> trackedCells(const QList<HealthSample>& samples);
    // "Measured today" and "Cycles" of the first sample, under the note while fewer than two are
    // recorded; none without a sample.
    static QList<HistoryDrawing::StatCell> firstDayCells(const QList<HealthSample>& samples);
    // The lifetime card's rows: temperature, pack voltage, the largest charge and discharge
    // currents as stored, and the operating time when there is one.
    static QList<HistoryDrawing::StatCell> lifetimeRows(const LifetimeStats& lifetime, bool fahrenheit);

    // `settings` keeps the timeline card's range; the monitor gives the timeline and the reading.
    HistoryView(HistoryStore& store, BatteryMonitor& monitor, Defaults settings = Defaults::standard(),
                QWidget* parent = nullptr);

    BatteryTimelineCard* timelineCard() const { return timelineCard_; }
    HealthHistorySection* healthSection() const { return healthSection_; }
    // The lifetime card; hidden while the reading has no lifetime figures.
    QWidget* lifetimeCard() const;
    // The clock the timeline card takes its moments from.
    void setClock(const Clock& clock);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The lifetime card follows the reading (and the temperature unit, read afresh).
    void refreshLifetime();

    QPointer<BatteryMonitor> monitor_;
    BatteryTimelineCard* timelineCard_ = nullptr;
    HealthHistorySection* healthSection_ = nullptr;
    LifetimeCard* lifetimeCard_ = nullptr;
};
