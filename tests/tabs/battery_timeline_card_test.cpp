#include "tabs/battery_timeline_card.h"

#include <gtest/gtest.h>

namespace {

QList<QList<double>> runOffsets(const QList<double>& offsets) {
    QList<ChargeSample> samples;
    for (double offset : offsets)
        samples.append({Date{offset}, 50, false, false, std::nullopt, std::nullopt});
    QList<QList<double>> result;
    for (const QList<ChargeSample>& run : BatteryTimelineCard::runs(samples)) {
        QList<double> times;
        for (const ChargeSample& sample : run) times.append(sample.t.sinceReference);
        result.append(times);
    }
    return result;
}

TEST(BatteryTimelineCard, RunsBreakAfterMoreThan900Seconds) {
    struct Case {
        const char* name;
        QList<double> offsets;
        QList<QList<double>> runs;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"900 s joins", {0, 600, 1500, 1800}, {{0, 600, 1500, 1800}}},
        {"901 s breaks", {0, 600, 1501}, {{0, 600}, {1501}}},
        {"an earlier sample joins", {1000, 400, 2000}, {{1000, 400}, {2000}}},
    };
    for (const Case& c : cases) EXPECT_EQ(runOffsets(c.offsets), c.runs) << c.name;
}

}  // namespace
