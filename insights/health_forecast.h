#pragma once

#include "battery/battery_snapshot.h"
#include "battery/health_sample.h"
#include "platform/date.h"

#include <QList>
#include <QString>

#include <optional>

// The robust trend of the daily health history.
struct HealthTrend {
    double level = 0;                        // percent: median of the last seven daily values
    double latest = 0;                       // percent: the newest daily value
    double slopePerDay = 0;                  // percentage points per day; negative while capacity falls
    double spanDays = 0;                     // from the oldest to the newest sample used
    std::optional<double> lossPer100Cycles;  // percent of capacity lost per 100 cycles

    bool operator==(const HealthTrend&) const = default;
};

// What the Insights tab says about where the battery's health is heading.
struct HealthForecast {
    enum class Kind { trend, steady, gathering };

    Kind kind = Kind::gathering;
    QString headline;
    QString detail;
    std::optional<qint64> target;  // the milestone a trend dates
    std::optional<qint64> level;   // the rounded median level; absent only while gathering
    std::optional<qint64> passed;  // the lowest milestone already passed
    bool flagsLatest = false;      // the newest reading sits two or more points off the level

    bool operator==(const HealthForecast&) const = default;
};

// The capacity milestones the forecast speaks of: 80, 70, … 10, 0.
const QList<qint64>& forecastMilestones();

// The trend of `samples` (in any order) against the design capacity; nothing while there are too
// few samples, too short a span, or no pair of samples far enough apart.
std::optional<HealthTrend> healthTrend(QList<HealthSample> samples, qint64 designCapacitymAh);

// When the trend reaches `target`, counting from `now`; nothing unless capacity is falling.
std::optional<Date> forecastProjectedDate(const HealthTrend& trend, qint64 target, Date now);

// The forecast of the history for the current reading (optional) at `now`.
HealthForecast healthForecast(const QList<HealthSample>& history,
                              const std::optional<BatterySnapshot>& snapshot, Date now);

// The cycles a battery is rated for: the reading's own figure, or 1000 when it has none that
// makes sense (absent, zero or negative).
qint64 ratedCycleCount(const std::optional<BatterySnapshot>& snapshot);
