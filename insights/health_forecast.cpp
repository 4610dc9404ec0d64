/*
 * Turns daily health samples into a trend and then into the wording of a forecast. healthTrend
 * sorts the samples, cuts them down to one battery and a recent window, and takes medians, so
 * single odd readings carry little weight. healthForecast rounds that trend, looks up the
 * milestones around its level, and settles on one of three outcomes: still gathering, a dated
 * decline, or steady. No state changes between calls; the milestone list is a constant built on
 * first use.
 */
#include "insights/health_forecast.h"

#include "battery/formatting.h"
#include "battery/locale_text.h"
#include "battery/rounding.h"
#include "platform/localization.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kTrendWindowSeconds = 120 * kSecondsPerDay;
// Caps the pairwise work in healthTrend: 120 samples make at most 7140 pairs.
constexpr qsizetype kMostTrendSamples = 120;
constexpr qsizetype kFewestTrendSamples = 5;
constexpr double kShortestTrendDays = 7.0;
constexpr double kClosestPairDays = 0.5;  // closer readings say more about noise than about wear
constexpr qsizetype kLevelWindow = 7;     // the level is the median of about a week
// A fall of this many cycles or more between two days means a new battery.
constexpr qint64 kReplacementCycleDrop = 4;
constexpr qint64 kFewestCyclesForWearRate = 20;
// Works together with kLeastClaimedLoss: isDeclining needs both a steep enough slope and a large
// enough total fall.
constexpr double kSteepestSteadySlope = -0.005;  // percentage points per day
constexpr double kLeastClaimedLoss = 1.0;        // points over the span before a fall is claimed
constexpr qint64 kLatestOffLevelPoints = 2;
constexpr qint64 kHighestMilestone = 80;
constexpr qint64 kDefaultRatedCycles = 1000;

// Takes its own copy because sorting reorders the list. An even count averages the two middle
// values, so 88, 90, 91, 95 gives 90.5; an empty list gives 0.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype count = values.size();
    if (count == 0) return 0;
    if (count % 2 == 1) return values[count / 2];
    return (values[count / 2 - 1] + values[count / 2]) / 2.0;
}

void sortByDate(QList<HealthSample>& samples) {
    // The stable sort keeps samples of equal date in their incoming order, which decides which of
    // them counts as the newest.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const HealthSample& a, const HealthSample& b) { return a.date < b.date; });
}

// Keeps only the samples of the newest battery: the newest large fall of the cycle count marks
// a replacement, and everything before it belongs to the old battery.
void dropReplacedBattery(QList<HealthSample>& samples) {
    // Walks back from the newest sample, so the first fall found is the latest replacement. Counts
    // of 312 then 3 cut there, since 3 <= 308; 312 then 309 stay together as a small correction.
    // The samples must already be in date order.
    for (qsizetype i = samples.size() - 1; i >= 1; --i) {
        if (samples[i].cycleCount <= samples[i - 1].cycleCount - kReplacementCycleDrop) {
            samples.remove(0, i);
            return;
        }
    }
}

double healthValue(const HealthSample& sample, qint64 designCapacitymAh) {
    // The capacity ratio keeps fractions that a whole percentage loses: 4480 of 5000 mAh is 89.6.
    // Without both capacities the sample's own percentage stands in, decided sample by sample.
    if (sample.maxCapacitymAh >= 1 && designCapacitymAh >= 1) {
        return static_cast<double>(sample.maxCapacitymAh) / static_cast<double>(designCapacitymAh) * 100.0;
    }
    return static_cast<double>(sample.healthPercent);
}

std::optional<qint64> passedMilestone(qint64 level) {
    std::optional<qint64> passed;
    for (const qint64 milestone : forecastMilestones()) {
        // Keeps the smallest milestone strictly above the level: 65 gives 70, while exactly 80 has
        // passed nothing yet.
        if (milestone > level && (!passed || milestone < *passed)) passed = milestone;
    }
    return passed;
}

std::optional<qint64> nextMilestone(qint64 level) {
    for (const qint64 milestone : forecastMilestones()) {
        // Relies on the milestones running from high to low, so the first one below the level is
        // the nearest: 65 gives 60, and 80 gives 70. A level of 0 has none.
        if (milestone < level) return milestone;
    }
    return std::nullopt;
}

bool isDeclining(const HealthTrend& trend) {
    // A slope of -0.01 over 120 days is a fall of 1.2 points and counts; over 60 days it is only
    // 0.6 and does not.
    return trend.slopePerDay < kSteepestSteadySlope &&
           -trend.slopePerDay * trend.spanDays >= kLeastClaimedLoss;
}

}  // namespace

const QList<qint64>& forecastMilestones() {
    static const QList<qint64> milestones = {kHighestMilestone, 70, 60, 50, 40, 30, 20, 10, 0};
    return milestones;
}

qint64 ratedCycleCount(const std::optional<BatterySnapshot>& snapshot) {
    if (!snapshot || !snapshot->designCycleCount || *snapshot->designCycleCount <= 0)
        return kDefaultRatedCycles;
    return *snapshot->designCycleCount;
}

std::optional<HealthTrend> healthTrend(QList<HealthSample> samples, qint64 designCapacitymAh) {
    // The order matters: the replacement search compares neighbours by date, and the window below
    // is measured from the newest sample that remains.
    sortByDate(samples);
    dropReplacedBattery(samples);
    if (samples.isEmpty()) return std::nullopt;

    // The window ends at the newest sample, not at the present, so an old history still yields a
    // trend.
    const Date oldestAllowed = samples.last().date.addingSeconds(-kTrendWindowSeconds);
    samples.removeIf([&](const HealthSample& sample) { return sample.date < oldestAllowed; });
    if (samples.size() > kMostTrendSamples) samples.remove(0, samples.size() - kMostTrendSamples);
    // Checked after the trimming, since samples of an old battery or outside the window must not
    // count towards the minimum.
    if (samples.size() < kFewestTrendSamples) return std::nullopt;

    const Date oldest = samples.first().date;
    const double spanDays = samples.last().date.secondsSince(oldest) / kSecondsPerDay;
    if (spanDays < kShortestTrendDays) return std::nullopt;

    QList<double> xs;
    QList<double> ys;
    for (const HealthSample& sample : samples) {
        xs.append(sample.date.secondsSince(oldest) / kSecondsPerDay);
        ys.append(healthValue(sample, designCapacitymAh));
    }

    // Theil-Sen: the median of the pairwise slopes, so one wild reading does not tilt the line.
    QList<double> slopes;
    slopes.reserve(xs.size() * (xs.size() - 1) / 2);
    for (qsizetype i = 0; i < xs.size(); ++i) {
        for (qsizetype j = i + 1; j < xs.size(); ++j) {
            const double dx = xs[j] - xs[i];
            // The minimum distance also keeps samples of equal date from dividing by zero.
            if (dx >= kClosestPairDays) slopes.append((ys[j] - ys[i]) / dx);
        }
    }
    if (slopes.isEmpty()) return std::nullopt;

    HealthTrend trend;
    trend.slopePerDay = median(slopes);
    // Takes the last seven samples, whatever their spacing; with only five or six the start stays
    // at 0 and all are used.
    trend.level = median(ys.mid(std::max<qsizetype>(0, ys.size() - kLevelWindow)));
    trend.latest = ys.last();
    trend.spanDays = spanDays;
    const qint64 cycles = samples.last().cycleCount - samples.first().cycleCount;
    // The minimum also rules out a zero or negative divisor, as small falls of the count survive
    // the replacement check.
    if (cycles >= kFewestCyclesForWearRate && trend.slopePerDay < 0) {
        // A slope of -0.02 over 100 days loses 2 points; spread over 50 cycles that is 4 per 100
        // cycles.
        trend.lossPer100Cycles = -(spanDays * trend.slopePerDay) / static_cast<double>(cycles) * 100.0;
    }
    return trend;
}

std::optional<Date> forecastProjectedDate(const HealthTrend& trend, qint64 target, Date now) {
    // Written as a negation so that a NaN slope is rejected too.
    if (!(trend.slopePerDay < 0)) return std::nullopt;
    // From level 86 to target 80 at -0.02 per day takes 300 days. A target above the level gives a
    // negative count and so a date before now.
    const double days = (trend.level - static_cast<double>(target)) / -trend.slopePerDay;
    if (!std::isfinite(days)) return std::nullopt;
    return now.addingSeconds(days * kSecondsPerDay);
}

HealthForecast healthForecast(const QList<HealthSample>& history,
                              const std::optional<BatterySnapshot>& snapshot, Date now) {
    const QString separator = sentenceSeparator();
    const std::optional<qint64> cycles = snapshot ? snapshot->cycleCount : std::nullopt;
    const QString rating = cycles ? localized("Rated to ~80%% at %lld cycles · you're at %lld.",
                                              {ratedCycleCount(snapshot), *cycles})
                                  : localized("Rated to ~80%% at %lld cycles.", {ratedCycleCount(snapshot)});

    HealthForecast forecast;
    // A design capacity of 0 makes healthValue fall back to each sample's own percentage.
    const auto trend = healthTrend(history, snapshot ? snapshot->designCapacitymAh : 0);
    if (!trend) {
        forecast.kind = HealthForecast::Kind::gathering;
        forecast.headline = localized("Building your forecast");
        forecast.detail = localized("A few days of data unlocks a dated projection.") + separator + rating;
        return forecast;
    }

    // The milestones and the sentences both use the rounded level: 79.6 becomes 80, so it has
    // passed no milestone and heads for 70.
    const qint64 level = roundHalfAwayFromZero(trend->level);
    const qint64 latest = roundHalfAwayFromZero(trend->latest);
    const qint64 days = roundHalfAwayFromZero(trend->spanDays);
    forecast.level = level;
    forecast.passed = passedMilestone(level);
    forecast.flagsLatest = std::abs(latest - level) >= kLatestOffLevelPoints;

    QStringList sentences;
    if (forecast.passed) {
        sentences.append(
            localized("Measured capacity is about %lld%%, already below %lld%%.", {level, *forecast.passed}));
    }
    if (forecast.flagsLatest) {
        sentences.append(localized(
            "Latest reading: %lld%%. Single readings swing, so this uses the median of the past week.",
            {latest}));
    }

    const auto target = nextMilestone(level);
    if (isDeclining(*trend) && target) {
        // The target lies below the rounded level by at least one point, so the unrounded level is
        // still above it and the projected date falls after now.
        const Date projected = forecastProjectedDate(*trend, *target, now).value_or(now);
        forecast.kind = HealthForecast::Kind::trend;
        forecast.target = target;
        forecast.headline = localized("≈%lld%% capacity around %@", {*target, mediumDateText(projected)});
        QString ratingWithLoss = rating;
        if (trend->lossPer100Cycles) {
            ratingWithLoss =
                localized("About %@%% per 100 cycles.", {formatNumber(*trend->lossPer100Cycles, 1)}) +
                separator + rating;
        }
        sentences.append(
            localized("Declining ~%@%%/day over %lld days.", {formatNumber(-trend->slopePerDay, 2), days}) +
            separator + ratingWithLoss);
    } else {
        forecast.kind = HealthForecast::Kind::steady;
        forecast.headline = localized("Holding steady so far");
        sentences.append(localized("No measurable capacity drop across %lld days of tracking.", {days}) +
                         separator + rating);
    }
    forecast.detail = sentences.join(separator);
    return forecast;
}
