#include "alerts/charge_timing.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using ChargeAnimationStyles::Timing;
using ChargeAnimationStyles::timing;

// The timing of `laps` laps at `scale`: the travel time worked out in double precision and
// stored as a float, the label window added to it in floats, as the shader sees them.
Timing cometTiming(float laps, double scale) {
    const double travel = (0.9 * laps + 1.8) * scale;
    const float travelFloat = static_cast<float>(travel);
    return {{laps, travelFloat}, {travelFloat + 1.5f, travelFloat + 3.3f}, travel + 4.1};
}

TEST(ChargeTimingTest, CometLapsAndSpeedAreClamped) {
    struct Case {
        const char* name;
        qint64 laps;
        double speed;
        float runsLaps;
        double runsScale;
    };
    const Case cases[] = {
        {"one lap", 1, 1.0, 1, 1.0},          {"two laps", 2, 1.0, 2, 1.0},
        {"no laps run one", 0, 1.0, 1, 1.0},   {"negative laps run one", -1, 1.0, 1, 1.0},
        {"four laps run three", 4, 1.0, 3, 1.0}, {"slow three laps", 3, 1.55, 3, 1.55},
        {"speed 0.1 runs at 0.5", 1, 0.1, 1, 0.5}, {"speed 5 runs at 2", 2, 5.0, 2, 2.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timing(ChargeAnimationStyle::comet, c.laps, c.speed), cometTiming(c.runsLaps, c.runsScale)) << c.name;
    // The reference lap is exact, as the self-test compares it: 2.7 s, label 4.2 to 6.0 s, 6.8 s.
    EXPECT_EQ(timing(ChargeAnimationStyle::comet, 1, 1.0), (Timing{{1, 2.7f}, {4.2f, 6.0f}, 6.8}));
    EXPECT_EQ(timing(ChargeAnimationStyle::comet, 3, 1.55).duration, 11.075);
    EXPECT_EQ(timing(ChargeAnimationStyle::comet, 2, 1.0).lap.y, 3.6f);
}

TEST(ChargeTimingTest, TheSingularityIgnoresLapsAndSpeed) {
    const Timing expected{{0, 0}, {4.5f, 6.5f}, 7.3};
    for (qint64 laps : {-1, 0, 2, 9})
        for (double speed : {0.1, 1.0, 5.0})
            EXPECT_EQ(timing(ChargeAnimationStyle::singularity, laps, speed), expected) << laps << " " << speed;
}

TEST(ChargeTimingTest, DescribedWithEachNumberInItsShortestForm) {
    EXPECT_EQ(ChargeAnimationStyles::describe(timing(ChargeAnimationStyle::comet, 1, 1.0)),
              "Timing(lap: (1.0, 2.7), lab: (4.2, 6.0), duration: 6.8)");
    EXPECT_EQ(ChargeAnimationStyles::describe(timing(ChargeAnimationStyle::comet, 3, 1.55)),
              "Timing(lap: (3.0, 6.975), lab: (8.475, 10.275), duration: 11.075)");
}

}  // namespace
