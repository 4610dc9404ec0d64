// The summary of a window of the charge timeline, and the top application near a moment.
#include "battery/timeline_store.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr qint64 kSteepestMinimumDrop = 3;
constexpr qsizetype kMaxTopApps = 3;
constexpr qint64 kMsPerSecond = 1000;
constexpr qint64 kMsPerMinute = 60 * kMsPerSecond;

// The start of the clock hour that holds `moment`, in `timeZone` (half-hour zones included).
Date hourStart(Date moment, const QTimeZone& timeZone) {
    const QDateTime local = moment.toDateTime().toTimeZone(timeZone);
    const QTime time = local.time();
    const qint64 intoHourMs = time.minute() * kMsPerMinute + time.second() * kMsPerSecond + time.msec();
    return Date::fromUnixSeconds(static_cast<double>(local.toMSecsSinceEpoch() - intoHourMs) / kMsPerSecond);
}

// `hourStart` for moments one after another, converting each quarter hour of universal time once: every
// zone's offset, and every change of it, falls on a quarter hour, so all the moments of one quarter
// hour share their local hour.
class HourStarts {
public:
    explicit HourStarts(const QTimeZone& timeZone) : timeZone_(timeZone) {}
    Date of(Date moment) {
        const double quarter = std::floor(moment.sinceReference / kQuarterHourSeconds);
        if (!known_ || quarter != lastQuarter_) {
            known_ = true;
            lastQuarter_ = quarter;
            last_ = hourStart(moment, timeZone_);
        }
        return last_;
    }

private:
    static constexpr double kQuarterHourSeconds = 900;
    const QTimeZone& timeZone_;
    bool known_ = false;
    double lastQuarter_ = 0;
    Date last_;
};

// The energy by application, largest first and, on a tie, in the order of the names.
QList<AppDrain> largestFirst(const QHash<QString, double>& byName, qsizetype limit) {
    QList<AppDrain> drains;
    drains.reserve(byName.size());
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) drains.append({it.key(), it.value()});
    std::sort(drains.begin(), drains.end(), [](const AppDrain& a, const AppDrain& b) {
        return a.wh != b.wh ? a.wh > b.wh : a.name < b.name;
    });
    if (drains.size() > limit) drains.resize(limit);
    return drains;
}

}  // namespace

TimelineSummary TimelineStore::summary(const QList<ChargeSample>& samples, const QTimeZone& timeZone) {
    TimelineSummary result;
    std::map<double, qint64> dropByHour;  // hour start → points, ascending so ties go to the earliest
    HourStarts hourStarts(timeZone);
    for (qsizetype index = 1; index < samples.size(); ++index) {
        const ChargeSample& a = samples[index - 1];
        const ChargeSample& b = samples[index];
        const double interval = b.t.secondsSince(a.t);
        if (interval > kGapSeconds) {
            // A sleep or a time without readings: neither used charge nor battery time.
            result.gaps.append({a.t, b.t, a.pct, b.pct});
            continue;
        }
        if (a.plugged || b.plugged || interval <= 0) continue;
        const qint64 drop = a.pct - b.pct;
        if (drop > 0) {
            result.usedPercent += drop;
            dropByHour[hourStarts.of(b.t).sinceReference] += drop;
        }
        result.onBatterySeconds += interval;
    }

    QHash<QString, double> energyByName;
    for (const ChargeSample& sample : samples) {
        if (!sample.apps) continue;
        for (const AppDrain& drain : *sample.apps) energyByName[drain.name] += drain.wh;
    }
    result.topApps = largestFirst(energyByName, kMaxTopApps);

    std::optional<TimelineSummary::Steepest> steepest;
    for (const auto& [start, drop] : dropByHour) {
        if (!steepest || drop > steepest->drop) steepest = TimelineSummary::Steepest{Date{start}, drop};
    }
    if (steepest && steepest->drop >= kSteepestMinimumDrop) result.steepest = steepest;
    return result;
}

std::optional<AppDrain> TimelineStore::topApp(Date moment, const QList<ChargeSample>& samples,
                                              double windowSeconds) {
    QHash<QString, double> energyByName;
    for (const ChargeSample& sample : samples) {
        if (!sample.apps || std::abs(sample.t.secondsSince(moment)) > windowSeconds) continue;
        for (const AppDrain& drain : *sample.apps) energyByName[drain.name] += drain.wh;
    }
    const QList<AppDrain> ranked = largestFirst(energyByName, 1);
    if (ranked.isEmpty()) return std::nullopt;
    return ranked.first();
}
