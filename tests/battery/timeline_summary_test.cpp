/*
 * Feeds short lists of charge samples to TimelineStore's static functions and compares the derived
 * figures: points used, battery time, gaps, the steepest hour and the apps that drew most. The
 * figures come from pairs of neighbouring samples, so an empty list and a single sample both give
 * zeros, while app energy is added up sample by sample and needs no pair. Samples are placed by
 * their offset in seconds from 08:00 UTC, which makes hour boundaries easy to hit on purpose.
 */
#include "battery/timeline_store.h"

#include <gtest/gtest.h>

namespace {

// 2027-01-15T08:00:00Z, on the hour.
const Date kSummaryStart = Date::fromUnixSeconds(1800000000);
const QTimeZone kUtc = QTimeZone::utc();

// A negative offset lands in the hour before 08:00; without `apps` the sample has no app list at
// all, which differs from an empty one.
ChargeSample at(double offset, qint64 percent, bool plugged = false,
                std::optional<QList<AppDrain>> apps = std::nullopt) {
    return {kSummaryStart.addingSeconds(offset), percent, plugged, false, std::nullopt, apps};
}

TEST(TimelineSummary, UsageTimeGapsAndSteepestHour) {
    // `used` is in percentage points and `gaps` is a count. A steepest hour is expected only from
    // 3 points upwards, and only drops within pairs that are not gaps add to it.
    struct Case {
        const char* name;
        QList<ChargeSample> samples;
        qint64 used;
        double onBatterySeconds;
        qsizetype gaps;
        std::optional<TimelineSummary::Steepest> steepest;
    };
    // In the third row the pairs 80 to 79 and 75 to 74 give 2 points and 60 + 60 seconds, while
    // the 4 points lost across the 7200 second gap are left out. A 600 second pair still counts as
    // continuous, and one of 901 seconds is a gap.
    const Case cases[] = {
        {"empty", {}, 0, 0, 0, std::nullopt},
        {"single", {at(0, 80)}, 0, 0, 0, std::nullopt},
        {"drop across a gap is not used",
         {at(0, 80), at(60, 79), at(7260, 75), at(7320, 74)},
         2,
         120,
         1,
         std::nullopt},
        {"booked to the later sample's hour",
         {at(-60, 60), at(60, 57)},
         3,
         120,
         0,
         TimelineSummary::Steepest{kSummaryStart, 3}},
        {"two points an hour is not steep",
         {at(0, 60), at(600, 58), at(3600, 57), at(4200, 55)},
         4,
         1200,
         1,
         std::nullopt},
        {"equal hours: the earlier wins",
         {at(0, 60), at(600, 56), at(3600, 55), at(4200, 51)},
         8,
         1200,
         1,
         TimelineSummary::Steepest{kSummaryStart, 4}},
        {"plugged pairs count nothing",
         {at(0, 60), at(600, 50, true), at(1200, 45, true)},
         0,
         0,
         0,
         std::nullopt},
        {"a rise on battery is battery time", {at(0, 50), at(600, 52)}, 0, 600, 0, std::nullopt},
        {"a gap is a gap whatever the plug", {at(0, 50, true), at(901, 40, true)}, 0, 0, 1, std::nullopt},
        {"clock set back counts nothing", {at(600, 50), at(0, 45)}, 0, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const TimelineSummary summary = TimelineStore::summary(c.samples, kUtc);
        EXPECT_EQ(summary.usedPercent, c.used) << c.name;
        EXPECT_EQ(summary.onBatterySeconds, c.onBatterySeconds) << c.name;
        EXPECT_EQ(summary.gaps.size(), c.gaps) << c.name;
        EXPECT_EQ(summary.steepest, c.steepest) << c.name;
    }
}

TEST(TimelineSummary, GapsCarryTheirLevels) {
    const TimelineSummary summary = TimelineStore::summary({at(0, 80), at(60, 79), at(7260, 75)}, kUtc);
    ASSERT_EQ(summary.gaps.size(), 1);
    // A gap runs from the last sample before the silence to the first one after it, with the level
    // at both ends.
    EXPECT_EQ(summary.gaps.first(), (TimelineSummary::Gap{kSummaryStart.addingSeconds(60),
                                                          kSummaryStart.addingSeconds(7260), 79, 75}));
}

TEST(TimelineSummary, HoursFollowTheCalendarsZone) {
    // At UTC+5:30 the samples straddle 14:00 local (08:30Z): 3 points before it, 4 after; in UTC
    // all 7 would fall in one hour.
    const QTimeZone halfHour(5 * 3600 + 1800);
    // The drop to 56 is stamped exactly 14:00 local, so it belongs to the hour that begins there:
    // 1 + 3 = 4 points against 3.
    const TimelineSummary summary =
        TimelineStore::summary({at(600, 60), at(1200, 57), at(1800, 56), at(2400, 53)}, halfHour);
    ASSERT_TRUE(summary.steepest.has_value());
    EXPECT_EQ(summary.steepest->start, kSummaryStart.addingSeconds(1800));
    EXPECT_EQ(summary.steepest->drop, 4);
}

TEST(TimelineSummary, TopAppsSumEverySample) {
    // Mail's 0.3 comes from a plugged sample after a gap and still counts, giving 0.5. Three apps
    // are kept, so A with 0.01 falls out.
    const TimelineSummary summary = TimelineStore::summary(
        {at(0, 80, false, QList<AppDrain>{{"Mail", 0.2}}), at(7200, 70, true, QList<AppDrain>{{"Mail", 0.3}}),
         at(7260, 69, false, QList<AppDrain>{{"Music", 0.4}, {"A", 0.01}, {"B", 0.02}})},
        kUtc);
    ASSERT_EQ(summary.topApps.size(), 3);
    EXPECT_EQ(summary.topApps[0].name, "Mail");
    EXPECT_DOUBLE_EQ(summary.topApps[0].wh, 0.5);
    EXPECT_EQ(summary.topApps[1], (AppDrain{"Music", 0.4}));
    EXPECT_EQ(summary.topApps[2], (AppDrain{"B", 0.02}));

    const TimelineSummary single =
        TimelineStore::summary({at(0, 80, false, QList<AppDrain>{{"Mail", 0.2}})}, kUtc);
    EXPECT_EQ(single.topApps, (QList<AppDrain>{{"Mail", 0.2}}));

    // Alpha reaches 0.5 only as 0.25 + 0.25, so the sums must be complete before sorting and
    // cutting; Low is the fourth and is dropped.
    const TimelineSummary tied = TimelineStore::summary(
        {at(0, 80, false, QList<AppDrain>{{"Zed", 0.5}, {"Low", 0.1}, {"Alpha", 0.25}}),
         at(60, 79, false, QList<AppDrain>{{"Mid", 0.5}, {"Alpha", 0.25}})},
        kUtc);
    EXPECT_EQ(tied.topApps, (QList<AppDrain>{{"Alpha", 0.5}, {"Mid", 0.5}, {"Zed", 0.5}})) << "a tie goes by name";
}

TEST(TimelineSummary, TopAppWithinTheWindowBothEndsIncluded) {
    const QList<ChargeSample> samples = {at(-1860, 80, false, QList<AppDrain>{{"Far", 5.0}}),
                                         at(-1800, 79, false, QList<AppDrain>{{"Edge", 0.3}}),
                                         at(600, 78, false, QList<AppDrain>{{"Near", 0.2}, {"Edge", 0.1}})};
    // The window reaches 1800 seconds to either side. Edge wins with 0.3 + 0.1 only because the
    // sample at exactly -1800 counts; without it Near would lead by 0.2 to 0.1. Far, 60 seconds
    // further out, is ignored despite its 5.0.
    const auto top = TimelineStore::topApp(kSummaryStart, samples, 1800);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->name, "Edge");
    EXPECT_DOUBLE_EQ(top->wh, 0.4);
    EXPECT_FALSE(TimelineStore::topApp(kSummaryStart.addingSeconds(10000), samples, 1800).has_value());
}

}  // namespace
