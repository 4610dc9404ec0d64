/*
 * Checks the texts and judgements drawn from one battery reading: the charger's speed class, the
 * coach's tips and the comparison with typical wear. Small helpers build a snapshot with few
 * fields set, and the tests change or clear single fields to reach one branch at a time. Many
 * table rows sit on either side of a limit, so a shifted limit shows up by row name. Titles are
 * compared as finished text, which makes the stored temperature unit part of the input.
 */
#include "insights/charging_coach.h"
#include "platform/defaults.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

BatterySnapshot pluggedIn(std::optional<qint64> watts) {
    BatterySnapshot s;
    s.isPluggedIn = true;
    s.adapter = PowerAdapterInfo{watts, QString("USB-C Power Adapter"), std::nullopt};
    return s;
}

TEST(ChargingSpeedTest, Classes) {
    struct Case {
        const char* name;
        std::optional<BatterySnapshot> snapshot;
        bool connected;
        const char* title;
    };
    // The two conditions are tried apart: here the adapter details remain though the plug is out,
    // and below it is the other way round. Either one missing counts as no charger.
    BatterySnapshot unplugged = pluggedIn(96);
    unplugged.isPluggedIn = false;
    BatterySnapshot noAdapter = pluggedIn(96);
    noAdapter.adapter.reset();
    // The lowest wattages of the four classes are 96, 61, 30 and 1. A reading of 0 W is treated
    // like a missing one: connected, but with no speed claimed.
    const Case cases[] = {
        {"no reading", std::nullopt, false, "No charger connected"},
        {"unplugged", unplugged, false, "No charger connected"},
        {"no adapter details", noAdapter, false, "No charger connected"},
        {"140 W", pluggedIn(140), true, "140W · Max speed"},
        {"96 W", pluggedIn(96), true, "96W · Max speed"},
        {"95 W", pluggedIn(95), true, "95W · Fast"},
        {"61 W", pluggedIn(61), true, "61W · Fast"},
        {"60 W", pluggedIn(60), true, "60W · Moderate"},
        {"30 W", pluggedIn(30), true, "30W · Moderate"},
        {"29 W", pluggedIn(29), true, "29W · Slow (trickle)"},
        {"1 W", pluggedIn(1), true, "1W · Slow (trickle)"},
        {"0 W", pluggedIn(0), true, "Power source"},
        {"no wattage", pluggedIn(std::nullopt), true, "Power source"},
    };
    for (const Case& c : cases) {
        const ChargingSpeed speed = chargingSpeed(c.snapshot);
        EXPECT_EQ(speed.connected, c.connected) << c.name;
        EXPECT_EQ(speed.title, QString::fromUtf8(c.title)) << c.name;
    }
    EXPECT_EQ(chargingSpeed(std::nullopt).detail,
              "Plug in to see charging speed and estimated time to full.");
}

TEST(ChargingSpeedTest, Detail) {
    BatterySnapshot charging = pluggedIn(96);
    charging.isCharging = true;
    // 75 minutes reads as 1h 15m. Clearing the estimate drops that last part along with its
    // separator.
    charging.timeToFullMinutes = 75;
    EXPECT_EQ(chargingSpeed(charging).detail,
              QString::fromUtf8("96W · USB-C Power Adapter · full in ~1h 15m"));
    charging.timeToFullMinutes.reset();
    EXPECT_EQ(chargingSpeed(charging).detail, QString::fromUtf8("96W · USB-C Power Adapter"));

    BatterySnapshot full = pluggedIn(std::nullopt);
    full.isFullyCharged = true;
    EXPECT_EQ(chargingSpeed(full).detail, QString::fromUtf8("USB-C Power Adapter · fully charged"));
}

// A reading whose health (from the system's figure) is `health`.
BatterySnapshot withHealth(qint64 health) {
    BatterySnapshot s;
    s.designCapacitymAh = 5000;
    s.appleMaximumCapacityPercent = health;
    return s;
}

TEST(CoachTipsTest, Table) {
    using Severity = CoachTip::Severity;
    // titles and severities run in parallel, one entry for a tip, and the order of the tips counts
    // in the comparison.
    struct Case {
        const char* name;
        std::optional<BatterySnapshot> snapshot;
        QList<QString> titles;
        QList<Severity> severities;
    };
    BatterySnapshot habits = withHealth(85);
    habits.dailyMaxSoc = 100;
    habits.dailyMinSoc = 15;
    // A health of 85 stays below the 90 that earns the great-shape tip, so with habits and
    // temperature inside their limits the general good tip is what remains.
    BatterySnapshot edges = withHealth(85);
    edges.dailyMaxSoc = 94;
    edges.dailyMinSoc = 16;
    edges.temperatureC = 39.9;
    BatterySnapshot fullOnPower = withHealth(92);
    fullOnPower.isPluggedIn = true;
    fullOnPower.isFullyCharged = true;
    BatterySnapshot warm = withHealth(70);
    // 41.25 is exact in binary and lies midway between 41.2 and 41.3; the title is expected to
    // show 41.2.
    warm.temperatureC = 41.25;
    // A gauge that reports neither capacities nor cycles: its health is not known.
    BatterySnapshot unknown;
    // The tip about missing health gives way to the warm tip, so this snapshot yields the warning
    // alone.
    BatterySnapshot unknownAndWarm = unknown;
    unknownAndWarm.temperatureC = 41.25;
    const Case cases[] = {
        {"no reading", std::nullopt, {}, {}},
        {"habits",
         habits,
         {"You charge to ~100% daily", "You run down to ~15%"},
         {Severity::suggestion, Severity::suggestion}},
        {"just inside the bounds", edges, {"Looking healthy"}, {Severity::good}},
        {"full on power, great shape",
         fullOnPower,
         {"Sitting at 100% on power", "Battery in great shape (92%)"},
         {Severity::suggestion, Severity::good}},
        {"warm", warm, {"Battery is warm (41.2°)"}, {Severity::warning}},
        {"great shape alone", withHealth(90), {"Battery in great shape (90%)"}, {Severity::good}},
        {"health unknown: no claim of health", unknown, {"Health not reported"}, {Severity::suggestion}},
        {"health unknown beside another tip",
         unknownAndWarm,
         {"Battery is warm (41.2°)"},
         {Severity::warning}},
    };
    // The expected 41.2 is written with a decimal point, so the locale is set to English before
    // the loop.
    ScopedLocale english(kEnglish);
    for (const Case& c : cases) {
        const QList<CoachTip> tips = coachTips(c.snapshot);
        QList<QString> titles;
        QList<Severity> severities;
        for (const CoachTip& tip : tips) {
            titles.append(tip.title);
            severities.append(tip.severity);
            EXPECT_FALSE(tip.detail.isEmpty()) << c.name;
        }
        EXPECT_EQ(titles, c.titles) << c.name;
        EXPECT_EQ(severities, c.severities) << c.name;
    }
    EXPECT_EQ(coachTips(habits).first().detail,
              QString::fromUtf8(
                  "Unplugging around 80–85% can noticeably slow capacity loss — set an unplug reminder "
                  "in Power."));
}

TEST(CoachTipsTest, WarmTipFollowsTheTemperatureUnit) {
    Defaults standard = Defaults::standard();
    standard.setText("tempUnit", "fahrenheit");
    BatterySnapshot warm = withHealth(70);
    warm.temperatureC = 40.0;
    // The title is taken while the Fahrenheit setting is in place, and the setting is removed
    // before the check so that it does not stay behind for other tests. 40.0 × 9 / 5 + 32 gives
    // the expected 104.0.
    const QString title = coachTips(warm).first().title;
    standard.remove("tempUnit");
    EXPECT_EQ(title, QString::fromUtf8("Battery is warm (104.0°)"));
}

// health is the system's percentage, while 4000 of 5000 mAh makes the measured health 80 whatever
// is passed, so the table can tell the two figures apart.
BatterySnapshot worn(qint64 cycles, std::optional<qint64> rated, qint64 health) {
    BatterySnapshot s = withHealth(health);
    s.cycleCount = cycles;
    s.designCycleCount = rated;
    s.currentMaxCapacitymAh = 4000;
    return s;
}

TEST(CohortBenchmarkTest, Table) {
    struct Case {
        const char* name;
        BatterySnapshot snapshot;
        qint64 expected;
        const char* verdict;
    };
    // The expected health falls from 100 by 20 points over the rated cycles: 500 of 1000 gives 90,
    // 500 of 2000 gives 95, and 25 of 1000 gives 99.5, rounded to 100. At 3000 of 1000 the line
    // would reach 40, so the floor of 50 applies. The verdict leaves "right on track" once the
    // health is 2 points away.
    const Case cases[] = {
        {"new", worn(0, 1000, 100), 100, "right on track"},
        {"rated 1000 at 500, ahead by 2", worn(500, std::nullopt, 92), 90, "ahead of the curve"},
        {"one above is on track", worn(500, 1000, 91), 90, "right on track"},
        {"one below is on track", worn(500, 1000, 89), 90, "right on track"},
        {"two below", worn(500, 1000, 88), 90, "below the typical curve"},
        {"past the rated cycles", worn(1500, 1000, 70), 70, "right on track"},
        {"floor at 50", worn(3000, 1000, 60), 50, "ahead of the curve"},
        {"rated cycles of 0 count as 1000", worn(500, 0, 90), 90, "right on track"},
        {"negative rated cycles count as 1000", worn(500, -1, 90), 90, "right on track"},
        {"rated 2000", worn(500, 2000, 95), 95, "right on track"},
        {"half rounds away from zero", worn(25, 1000, 100), 100, "right on track"},
    };
    for (const Case& c : cases) {
        const auto benchmark = cohortBenchmark(c.snapshot);
        ASSERT_TRUE(benchmark) << c.name;
        EXPECT_EQ(benchmark->expectedHealth, c.expected) << c.name;
        EXPECT_EQ(benchmark->verdict, QString(c.verdict)) << c.name;
        EXPECT_EQ(benchmark->measuredHealth, 80) << c.name;
    }
    EXPECT_EQ(cohortBenchmark(worn(500, 1000, 88))->headline,
              QString::fromUtf8("At 500 cycles, typical is ~90% — you're at 88% (below the typical curve)."));
    EXPECT_FALSE(cohortBenchmark(std::nullopt));
    BatterySnapshot noDesign = worn(500, 1000, 90);
    noDesign.designCapacitymAh = 0;
    EXPECT_FALSE(cohortBenchmark(noDesign));
    BatterySnapshot noCycles = worn(500, 1000, 90);
    noCycles.cycleCount.reset();
    EXPECT_FALSE(cohortBenchmark(noCycles)) << "no typical figure for a cycle count that is not known";
    // Health has two sources, so both must go: the system's percentage and the measured maximum
    // capacity.
    BatterySnapshot noHealth = worn(500, 1000, 90);
    noHealth.appleMaximumCapacityPercent.reset();
    noHealth.currentMaxCapacitymAh = 0;
    EXPECT_FALSE(cohortBenchmark(noHealth)) << "no comparison for a health that is not known";
}

}  // namespace
