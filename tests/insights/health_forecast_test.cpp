/*
 * Checks how a battery's stored samples become a trend, and how the trend becomes a forecast with
 * a verdict, a headline and a detail text. The sample builders put straight lines and steps into
 * the history, so slopes, levels and spans can be worked out by hand. Trend tests look at which
 * samples count and at the numbers drawn from them; forecast tests look at the verdict and the
 * wording. A fixed present moment keeps windows and projected dates independent of the clock.
 */
#include "insights/health_forecast.h"
#include "battery/locale_text.h"
#include "platform/localization.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double kDay = 86400.0;
constexpr qint64 kDesignmAh = 5000;
const Date kNow = Date::fromUnixSeconds(1740830400);  // 2025-03-01 12:00 UTC

// One sample a day ending at kNow; the maximum capacity carries the value (50 mAh a point).
QList<HealthSample> daily(const QList<double>& values, std::function<qint64(int)> cycles = {}) {
    // Index 0 is the oldest: with five values it lies 4 days before kNow, so n values span n − 1
    // days. The percentage is rounded to a whole point while the capacity keeps steps of 0.02
    // point, so 89.2 is stored as 89 and as 4460 mAh. Without a cycles function the count rises by
    // 2 a day.
    QList<HealthSample> samples;
    for (int i = 0; i < values.size(); ++i) {
        HealthSample sample;
        sample.date = kNow.addingSeconds(-(values.size() - 1 - i) * kDay);
        sample.healthPercent = qRound64(values[i]);
        sample.cycleCount = cycles ? cycles(i) : 400 + 2 * i;
        sample.maxCapacitymAh = qRound64(values[i] * kDesignmAh / 100.0);
        samples.append(sample);
    }
    return samples;
}

// Both ends are included: three values from 90 to 88 are 90, 89 and 88. A count of 1 is handled
// apart because the step would divide by zero.
QList<double> linear(int count, double first, double last) {
    QList<double> values;
    for (int i = 0; i < count; ++i)
        values.append(count == 1 ? last : first + i * (last - first) / (count - 1));
    return values;
}

// No rated cycle count is set, so the texts fall back to 1000.
BatterySnapshot reading() {
    BatterySnapshot s;
    s.designCapacitymAh = kDesignmAh;
    s.cycleCount = 250;
    return s;
}

using Kind = HealthForecast::Kind;

TEST(HealthForecastTest, Verdicts) {
    // A single drop on the newest day must not pull the level down or start a trend; it is
    // reported through flagsLatest and the level stays 82.
    QList<double> oneLowDay = QList<double>(30, 82.0);
    oneLowDay.last() = 75.0;
    QList<double> swinging;
    for (int i = 0; i < 40; ++i) swinging.append(i % 3 == 0 ? 84.0 : (i % 3 == 1 ? 86.0 : 85.0));
    struct Case {
        const char* name;
        QList<double> values;
        Kind kind;
        std::optional<qint64> target;
        std::optional<qint64> passed;
        std::optional<qint64> level;
        bool flagsLatest;
    };
    // For a trend, target is the next milestone below the level and passed is the last one already
    // crossed: at 76 they are 70 and 80. A steady level has no target but may have passed a
    // milestone. Five daily readings span 4 days and are too few; eight flat ones span 7 and
    // suffice. A loss of 0.8 point over 99 days still counts as steady.
    const Case cases[] = {
        {"empty", {}, Kind::gathering, {}, {}, {}, false},
        {"three readings", {90, 89, 88}, Kind::gathering, {}, {}, {}, false},
        {"four days", {90, 89, 88, 87, 86}, Kind::gathering, {}, {}, {}, false},
        {"flat week", QList<double>(8, 90.0), Kind::steady, {}, {}, 90, false},
        {"swinging", swinging, Kind::steady, {}, {}, 85, false},
        {"rising", linear(40, 80, 88), Kind::steady, {}, {}, 87, false},
        {"under a point", linear(100, 90, 89.2), Kind::steady, {}, {}, 89, false},
        {"one low newest day", oneLowDay, Kind::steady, {}, {}, 82, true},
        {"falling to 83", linear(60, 90, 83), Kind::trend, 80, {}, 83, false},
        {"falling to 76", linear(60, 84, 76), Kind::trend, 70, 80, 76, false},
        {"falling to 61", linear(60, 66, 61), Kind::trend, 60, 70, 61, false},
        {"flat at 76", QList<double>(30, 76.0), Kind::steady, {}, 80, 76, false},
        {"falling to 4", linear(60, 12, 4), Kind::trend, 0, 10, 4, false},
    };
    for (const Case& c : cases) {
        const HealthForecast f = healthForecast(daily(c.values), reading(), kNow);
        EXPECT_EQ(f.kind, c.kind) << c.name;
        EXPECT_EQ(f.target, c.target) << c.name;
        EXPECT_EQ(f.passed, c.passed) << c.name;
        EXPECT_EQ(f.level, c.level) << c.name;
        EXPECT_EQ(f.flagsLatest, c.flagsLatest) << c.name;
        EXPECT_FALSE(f.headline.isEmpty()) << c.name;
    }
}

TEST(HealthForecastTest, Texts) {
    ScopedLocale english(kEnglish);
    const QString rating = "Rated to ~80% at 1000 cycles · you're at 250.";

    const HealthForecast gathering = healthForecast({}, reading(), kNow);
    EXPECT_EQ(gathering.headline, "Building your forecast");
    EXPECT_EQ(gathering.detail, "A few days of data unlocks a dated projection. " + rating);

    const HealthForecast steady = healthForecast(daily(QList<double>(8, 90.0)), reading(), kNow);
    EXPECT_EQ(steady.headline, "Holding steady so far");
    EXPECT_EQ(steady.detail, "No measurable capacity drop across 7 days of tracking. " + rating);

    const HealthForecast flatLow = healthForecast(daily(QList<double>(30, 76.0)), reading(), kNow);
    EXPECT_EQ(flatLow.detail,
              "Measured capacity is about 76%, already below 80%. No measurable capacity drop "
              "across 29 days of tracking. " +
                  rating);

    // 8 points over 60 days, 2 cycles a day: 120 cycles, so the wear sentence is there.
    const auto history = daily(linear(61, 92, 84));
    // 8 points over 60 days is 0.133 a day, and over 120 cycles it is 6.67 per 100; the text shows
    // 0.13 and 6.7.
    const HealthForecast trend = healthForecast(history, reading(), kNow);
    ASSERT_EQ(trend.kind, Kind::trend);
    // The date comes from the same trend and projection functions instead of being written down,
    // so the checks are on the wording and on the date lying after kNow.
    const auto projected = forecastProjectedDate(*healthTrend(history, kDesignmAh), 80, kNow);
    ASSERT_TRUE(projected);
    EXPECT_GT(*projected, kNow);
    EXPECT_EQ(trend.headline, QString::fromUtf8("≈80% capacity around ") + mediumDateText(*projected));
    EXPECT_EQ(trend.detail, "Declining ~0.13%/day over 60 days. About 6.7% per 100 cycles. " + rating);

    // Without a reading, or with a cycle count that could not be read, the rating claims no count.
    EXPECT_TRUE(healthForecast({}, std::nullopt, kNow).detail.endsWith(" Rated to ~80% at 1000 cycles."));
    BatterySnapshot unreadCycles = reading();
    unreadCycles.cycleCount.reset();
    EXPECT_EQ(healthForecast({}, unreadCycles, kNow).detail,
              "A few days of data unlocks a dated projection. Rated to ~80% at 1000 cycles.");
}

TEST(HealthForecastTest, ChineseJoinsSentencesWithoutSpace) {
    // The language outlasts this test unless it is changed back. The expected sentences must be
    // looked up while Chinese is set, so the change back comes after them, yet before the check.
    // In the lookup keys %% stands for one percent sign.
    Localization::setLanguage("zh-Hans");
    const HealthForecast f = healthForecast(daily(QList<double>(30, 76.0)), reading(), kNow);
    // The sentences as the Chinese table has them (or in English without one), back to back.
    const QString below = localized("Measured capacity is about %lld%%, already below %lld%%.", {76, 80});
    const QString steady = localized("No measurable capacity drop across %lld days of tracking.", {29});
    const QString rated = localized("Rated to ~80%% at %lld cycles · you're at %lld.", {1000, 250});
    Localization::setLanguage(QString());
    EXPECT_TRUE(f.detail.contains(below + steady + rated)) << f.detail.toStdString();
}

TEST(HealthForecastTest, RatedCyclesOfZeroOrLessCountAsAbsent) {
    for (const qint64 rated : {0, -5}) {
        BatterySnapshot s = reading();
        s.designCycleCount = rated;
        EXPECT_EQ(ratedCycleCount(s), 1000) << rated;
        EXPECT_TRUE(healthForecast({}, s, kNow).detail.contains("at 1000 cycles")) << rated;
    }
    BatterySnapshot rated = reading();
    rated.designCycleCount = 1600;
    EXPECT_EQ(ratedCycleCount(rated), 1600);
}

TEST(HealthTrendTest, SlopeLevelAndWear) {
    const auto trend = healthTrend(daily(linear(108, 87, 79)), kDesignmAh);
    ASSERT_TRUE(trend);
    EXPECT_NEAR(trend->slopePerDay, -8.0 / 107.0, 0.002);
    EXPECT_NEAR(trend->spanDays, 107.0, 1e-9);
    EXPECT_NEAR(trend->latest, 79.0, 1e-9);
    // The level lies above the newest value: 79.22 is 79 + 3 × 8 / 107, the line's value three
    // days earlier, which is the middle of the last seven readings.
    EXPECT_NEAR(trend->level, 79.22, 0.02);
    ASSERT_TRUE(trend->lossPer100Cycles);
    // 8 points over 107 days at 2 cycles a day: 8 / 214 × 100 is 3.74.
    EXPECT_NEAR(*trend->lossPer100Cycles, 3.74, 0.1);

    // One wild reading leaves the median slope where it was.
    QList<double> wild = linear(60, 90, 85);
    wild[30] = 70.0;
    EXPECT_NEAR(healthTrend(daily(wild), kDesignmAh)->slopePerDay, -5.0 / 59.0, 0.01);
}

TEST(HealthTrendTest, Windows) {
    // Without a design capacity the stored health percent is the value.
    EXPECT_NEAR(healthTrend(daily(linear(30, 90, 87)), 0)->level, 87.0, 1.0);
    // Only the last 120 days count: readings from long before are ignored.
    QList<HealthSample> withOld = daily(QList<double>(30, 90.0));
    // These lie 121 to 125 days back; if they counted, the span would come out as 125 days and not
    // 29.
    for (int i = 0; i < 5; ++i) withOld.prepend({kNow.addingSeconds(-(121 + i) * kDay), 100, 300, 5000});
    const auto recent = healthTrend(withOld, kDesignmAh);
    ASSERT_TRUE(recent);
    EXPECT_DOUBLE_EQ(recent->slopePerDay, 0.0);
    EXPECT_NEAR(recent->spanDays, 29.0, 1e-9);
    withOld.prepend({kNow.addingSeconds(-120 * kDay), 100, 300, 5000});
    EXPECT_NEAR(healthTrend(withOld, kDesignmAh)->spanDays, 120.0, 1e-9) << "120 days before is still in";
    // Readings every 0.3 day: at most 120 of them, so the span is 35.7 days, not 60.
    QList<HealthSample> dense;
    // 200 readings at 0.3 day reach back 59.7 days, well inside the 120-day window, so it is the
    // limit on the number of readings that shortens the span.
    for (int i = 0; i < 200; ++i) {
        dense.append({kNow.addingSeconds(-(199 - i) * 0.3 * kDay), 90, 400, 4500});
    }
    EXPECT_NEAR(healthTrend(dense, kDesignmAh)->spanDays, 119 * 0.3, 1e-6);
    // A span under 7 days is no trend; 7 days is.
    EXPECT_FALSE(healthTrend(daily(QList<double>(7, 90.0)), kDesignmAh));
    EXPECT_TRUE(healthTrend(daily(QList<double>(8, 90.0)), kDesignmAh));
    // The caller's order does not matter.
    QList<HealthSample> shuffled = daily(linear(20, 90, 85));
    std::reverse(shuffled.begin(), shuffled.end());
    EXPECT_EQ(healthTrend(shuffled, kDesignmAh), healthTrend(daily(linear(20, 90, 85)), kDesignmAh));
}

TEST(HealthTrendTest, ReplacementAndWearNeedCycles) {
    // The cycle count falls by 4 at day 50: only the new battery's 10 days count.
    auto cycles = [](int fall) {
        // Day 49 has 549 cycles; day 50 then has 545 with a fall of 4 and 546 with a fall of 3.
        // fall is captured by value because the returned lambda outlives this call.
        return [fall](int i) -> qint64 { return i < 50 ? 500 + i : 549 - fall + (i - 50); };
    };
    QList<double> values = linear(50, 90, 80);
    values.append(QList<double>(10, 100.0));
    const auto replaced = healthTrend(daily(values, cycles(4)), kDesignmAh);
    ASSERT_TRUE(replaced);
    EXPECT_NEAR(replaced->spanDays, 9.0, 1e-9);
    EXPECT_NEAR(replaced->level, 100.0, 1e-9);
    // A fall of 3 is a gauge correction, not a new battery.
    EXPECT_NEAR(healthTrend(daily(values, cycles(3)), kDesignmAh)->spanDays, 59.0, 1e-9);

    // 19 cycles over the span: no wear rate; 20: a wear rate.
    EXPECT_FALSE(
        healthTrend(daily(linear(20, 90, 85), [](int i) { return 400 + i; }), kDesignmAh)->lossPer100Cycles);
    // 21 daily readings have 20 steps of one cycle, which is just enough.
    EXPECT_TRUE(
        healthTrend(daily(linear(21, 90, 85), [](int i) { return 400 + i; }), kDesignmAh)->lossPer100Cycles);
}

TEST(HealthForecastTest, MilestonesAndProjection) {
    EXPECT_EQ(forecastMilestones(), (QList<qint64>{80, 70, 60, 50, 40, 30, 20, 10, 0}));
    HealthTrend falling;
    // (82.5 − 80) / 0.25 is 10 days. A flat line does not come down to 80, so with a slope of 0
    // there is no date.
    falling.level = 82.5;
    falling.slopePerDay = -0.25;
    EXPECT_EQ(forecastProjectedDate(falling, 80, kNow), kNow.addingSeconds(10 * kDay));
    falling.slopePerDay = 0;
    EXPECT_FALSE(forecastProjectedDate(falling, 80, kNow));
}

TEST(DateTextTest, MediumAndLongByLocale) {
    // Noon UTC falls on March 1 in zones from 12 hours behind UTC to just under 12 ahead, so the
    // expected day holds across nearly the whole range of time zones.
    const Date march1 = Date::fromUnixSeconds(1740830400);  // noon UTC
    struct Case {
        QLocale locale;
        const char* medium;
        const char* longForm;
    };
    // The C locale is expected to give the same month-first form as English, and the German medium
    // form uses digits though its long form names the month.
    const Case cases[] = {
        {kEnglish, "Mar 1, 2025", "March 1, 2025"},
        {QLocale::c(), "Mar 1, 2025", "March 1, 2025"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "1 Mar 2025", "1 March 2025"},
        {kGerman, "01.03.2025", "1. März 2025"},
        {QLocale(QLocale::French, QLocale::France), "1 mars 2025", "1 mars 2025"},
        {QLocale(QLocale::Chinese, QLocale::China), "2025年3月1日", "2025年3月1日"},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), "2025. 3. 1.", "2025년 3월 1일"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mediumDateText(march1, c.locale), QString::fromUtf8(c.medium))
            << c.locale.name().toStdString();
        EXPECT_EQ(longDateText(march1, c.locale), QString::fromUtf8(c.longForm))
            << c.locale.name().toStdString();
    }
}

}  // namespace
