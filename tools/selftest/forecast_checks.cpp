/*
 * Generates battery health histories with a known shape and checks the verdict, slope and
 * benchmark drawn from them. Lists of health percentages, one per day, go through
 * makeHealthHistory and then into healthForecast or healthTrend, together with a design capacity
 * of 5000 mAh. The benchmark works on a single snapshot and needs no history. linearValues and
 * replacedBatteryCycles lie outside the unnamed namespace, so other code can build the same
 * histories.
 */
#include "insights/charging_coach.h"
#include "insights/health_forecast.h"
#include "tools/selftest/health_histories.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <cmath>

namespace SelfTest {

namespace {

constexpr qint64 kForecastDesignmAh = 5000;
constexpr qint64 kRatedCycles = 1000;
// The index of the first reading from the new battery. The history length and
// replacedBatteryCycles both use it, so the jump in health and the reset of the cycle count fall
// on the same day.
constexpr int kReplacementIndex = 100;

// There is no default case, so a compiler can point out a kind added later. The return at the end
// covers values outside the enum.
QString kindName(HealthForecast::Kind kind) {
    switch (kind) {
        case HealthForecast::Kind::trend:
            return "trend";
        case HealthForecast::Kind::steady:
            return "steady";
        case HealthForecast::Kind::gathering:
            return "gathering";
    }
    return {};
}

QString number(std::optional<qint64> value) {
    return QString::number(value.value_or(-1));
}

// Replaces the fixture's design capacity and rated cycles, so the percentages below do not depend
// on what the fixture holds.
BatterySnapshot forecastReading() {
    BatterySnapshot reading = fixtureSnapshot();
    reading.designCapacitymAh = kForecastDesignmAh;
    reading.designCycleCount = kRatedCycles;
    return reading;
}

// H3: a gentle fall with a ±1 wobble, then one low reading.
QList<double> wobblyFallThenLow() {
    QList<double> values = linearValues(103, 87.5, 83.5);
    // The four steps add up to zero, so the wobble hides the daily fall of about 0.04 points
    // without changing the overall trend.
    const double pattern[] = {1, 0, -1, 0};
    for (int i = 0; i < values.size(); ++i) values[i] += pattern[i % 4];
    values.append(79.0);
    return values;
}

QList<double> repeated(int count, double value) {
    return QList<double>(count, value);
}

QList<double> alternating(int count, double first, double second) {
    QList<double> values;
    for (int i = 0; i < count; ++i) values.append(i % 2 == 0 ? first : second);
    return values;
}

// The histories cover falls, flat lines, noise, a rise, a replaced battery and too little data. A
// trend verdict carries the next milestone as target, and passed is the last one already crossed,
// empty while health is above 80%.
void forecastChecks() {
    const Date now = Date::now();
    const BatterySnapshot reading = forecastReading();
    // Without a cycles function the history generator gets an empty one and uses its own cycle
    // counts.
    auto forecastOf = [&](const QList<double>& values, std::function<qint64(int)> cycles = {}) {
        return healthForecast(makeHealthHistory(values, std::move(cycles)), reading, now);
    };
    using Kind = HealthForecast::Kind;

    const QList<HealthSample> h1 = makeHealthHistory(linearValues(108, 87, 79));
    const HealthForecast f1 = healthForecast(h1, reading, now);
    check("forecast: a fall to 79% is never called steady", f1.kind == Kind::trend,
          kindName(f1.kind) + QString::fromUtf8(" · ") + f1.headline);
    check("forecast: below 80% it projects the next milestone, 70%", f1.target == 70 && f1.passed == 80,
          "target " + number(f1.target) + ", passed " + number(f1.passed) + ", level " + number(f1.level));
    // The date the headline names comes from the same helper the forecast uses.
    const auto trend1 = healthTrend(h1, reading.designCapacitymAh);
    // Both the trend and the target are optional, so they are tested before being dereferenced. A
    // missing one leaves projected empty and the check fails.
    const auto projected =
        trend1 && f1.target ? forecastProjectedDate(*trend1, *f1.target, now) : std::nullopt;
    check("forecast: the projected date is in the future",
          f1.kind == Kind::trend && !f1.headline.isEmpty() && !f1.detail.isEmpty() && projected &&
              *projected > now,
          f1.detail);

    const HealthForecast f2 = forecastOf(linearValues(90, 95, 88));
    check("forecast: above 80% it projects 80%", f2.kind == Kind::trend && f2.target == 80 && !f2.passed,
          kindName(f2.kind) + ", target " + number(f2.target));

    // The wobbly fall ends near 83.5 and one reading says 79. The level must stay above 80, and
    // the odd reading is mentioned through flagsLatest instead.
    const HealthForecast f3 = forecastOf(wobblyFallThenLow());
    check("forecast: one low reading does not move the level under 80",
          f3.kind == Kind::trend && f3.target == 80 && !f3.passed,
          "level " + number(f3.level) + ", target " + number(f3.target));
    check("forecast: it names the latest reading when that sits off the trend", f3.flagsLatest, f3.detail);

    QList<double> lowWeek = wobblyFallThenLow();
    // With the 79.0 already at the end of the list these make seven low readings in a row. The
    // level now follows them under 80, and the latest reading no longer stands out.
    lowWeek.append({79.0, 79.2, 78.8, 79.0, 79.1, 78.9});
    const HealthForecast f4 = forecastOf(lowWeek);
    check("forecast: a low reading that holds for a week counts",
          f4.passed == 80 && f4.target == 70 && !f4.flagsLatest,
          "level " + number(f4.level) + ", target " + number(f4.target));

    const HealthForecast f5 = forecastOf(repeated(60, 92.0));
    check("forecast: a flat history is steady", f5.kind == Kind::steady && !f5.passed, kindName(f5.kind));
    // Swings of two points from day to day have no direction, so the verdict has to be steady.
    const HealthForecast f6 = forecastOf(alternating(60, 86.0, 88.0));
    check("forecast: day-to-day noise is not a decline", f6.kind == Kind::steady,
          kindName(f6.kind) + QString::fromUtf8(" · ") + f6.headline);
    const HealthForecast f7 = forecastOf(linearValues(40, 85, 88));
    check("forecast: a rising gauge is not a decline", f7.kind == Kind::steady, kindName(f7.kind));
    // Steady describes the slope and not the condition: at 78% the verdict still reports that 80
    // was passed.
    const HealthForecast f8 = forecastOf(repeated(60, 78.0));
    check("forecast: flat below 80% is steady and says where it is",
          f8.kind == Kind::steady && f8.passed == 80, kindName(f8.kind) + ", passed " + number(f8.passed));
    // Half a point over 120 days is a fall, but too small to be announced as one.
    const HealthForecast f9 = forecastOf(linearValues(120, 90, 89.5));
    check("forecast: a fall under one point is not claimed", f9.kind == Kind::steady, kindName(f9.kind));
    check("forecast: three readings are not a trend", forecastOf({90.0, 89.0, 88.0}).kind == Kind::gathering);
    check("forecast: an empty history is not a trend", forecastOf({}).kind == Kind::gathering);

    // The first 100 readings fall from 90 to 76, then three stand at 100 while the cycle count
    // drops from 798 to 0. Once the old battery is set aside three readings remain, too few for a
    // trend, so the verdict is gathering and not a rise or a fall.
    QList<double> replaced = linearValues(kReplacementIndex, 90, 76);
    replaced.append({100.0, 100.0, 100.0});
    const bool replacedGathers = forecastOf(replaced, replacedBatteryCycles).kind == Kind::gathering;
    const HealthForecast f12 = forecastOf(replaced, replacedBatteryCycles);
    check("forecast: a replaced battery starts a new trend", replacedGathers,
          kindName(f12.kind) + QString::fromUtf8(" · ") + f12.headline);

    // Milestones go on in steps of ten, so 61% has passed 70 and heads for 60.
    const HealthForecast f13 = forecastOf(linearValues(90, 66, 61));
    check("forecast: at 61% it projects 60%", f13.target == 60 && f13.passed == 70,
          "target " + number(f13.target));
}

void trendChecks() {
    const auto t1 = healthTrend(makeHealthHistory(linearValues(108, 87, 79)), kForecastDesignmAh);
    // 108 daily readings span 107 days, so a fall of 8 points is about 0.0748 a day. Dividing by
    // 108 would be off by one.
    constexpr double kCleanSlope = -8.0 / 107.0;
    constexpr double kSlopeTolerance = 0.005;
    check("trend: slope matches the fall", t1 && std::fabs(t1->slopePerDay - kCleanSlope) < kSlopeTolerance,
          SelfTestText::cFormat("%.4f %%/day", t1 ? t1->slopePerDay : 0.0));
    // 3.74 fits two cycles a day: 100 cycles take 50 days, and 50 times 0.0748 is 3.74.
    constexpr double kExpectedWear = 3.74;
    constexpr double kWearTolerance = 0.2;
    const auto wear = t1 ? t1->lossPer100Cycles : std::nullopt;
    check("trend: wear per 100 cycles", wear && std::fabs(*wear - kExpectedWear) < kWearTolerance,
          SelfTestText::cFormat("%.2f", wear.value_or(0)));

    QList<double> wild = linearValues(60, 90, 85);
    // The line passes near 87.5 at this index, so 70 is a single reading about 17 points too low.
    // The slope must stay close to -5/59, about -0.085 a day.
    wild[30] = 70.0;
    const auto t2 = healthTrend(makeHealthHistory(wild), kForecastDesignmAh);
    constexpr double kWildCleanSlope = -5.0 / 59.0;
    constexpr double kWildTolerance = 0.01;
    check("trend: one wild reading does not move the slope",
          t2 && std::fabs(t2->slopePerDay - kWildCleanSlope) < kWildTolerance,
          SelfTestText::cFormat("%.4f %%/day", t2 ? t2->slopePerDay : 0.0));
}

void benchmarkChecks() {
    BatterySnapshot worn = fixtureSnapshot();
    worn.designCycleCount = kRatedCycles;
    worn.cycleCount = 1500;
    // 1500 cycles is one and a half times the rated 1000. Losing 20 points per 1000 cycles gives
    // 100 - 30 = 70, while stopping at the rated count would give 80.
    constexpr qint64 kExpectedPastRated = 70;
    const auto b2 = cohortBenchmark(worn);
    const auto b2Detail = cohortBenchmark(worn);
    check("benchmark: expected health keeps falling past the rated cycles",
          b2 && b2->expectedHealth == kExpectedPastRated,
          QString::number(b2Detail ? b2Detail->expectedHealth : -1) + "%");

    // The two figures are set ten points apart so they cannot be mixed up. 3950 of 5000 mAh is the
    // measured 79, and Apple's 89 is the one reported as actualHealth.
    BatterySnapshot both = fixtureSnapshot();
    both.designCapacitymAh = kForecastDesignmAh;
    both.currentMaxCapacitymAh = 3950;
    both.appleMaximumCapacityPercent = 89;
    const auto b3 = cohortBenchmark(both);
    check(
        "benchmark: carries both Apple's figure and the measured one",
        b3 && b3->actualHealth == 89 && b3->measuredHealth == 79,
        QString::number(b3 ? b3->actualHealth : -1) + " / " + QString::number(b3 ? b3->measuredHealth : -1));
}

}  // namespace

// Spaces count values evenly from first to last, both included. linearValues(108, 87, 79) goes 87,
// about 86.93, and so on down to 79. A count of 0 gives an empty list.
QList<double> linearValues(int count, double first, double last) {
    QList<double> values;
    for (int j = 0; j < count; ++j) {
        // The final value is returned as given, so it has no rounding error. This branch also
        // covers a count of 1, where the formula would divide by zero.
        values.append(j == count - 1 ? last : j * (last - first) / (count - 1) + first);
    }
    return values;
}

// The old battery starts at 600 and gains 2 cycles a day, reaching 798 at index 99. Index 100 is 0
// and the new battery gains 1 a day. A cycle count that goes down cannot come from the same
// battery, which makes the replacement visible.
qint64 replacedBatteryCycles(int index) {
    constexpr qint64 kOldBatteryCycles = 600;
    constexpr qint64 kCyclesPerDay = 2;
    if (index < kReplacementIndex) return kOldBatteryCycles + kCyclesPerDay * index;
    return index - kReplacementIndex;
}

// Generated histories through the forecast, the trend and the benchmark: each verdict as its
// name promises.
void testHealthForecast() {
    forecastChecks();
    trendChecks();
    benchmarkChecks();
}

}  // namespace SelfTest
