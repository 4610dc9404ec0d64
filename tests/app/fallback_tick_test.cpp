/*
 * Drives a FallbackTick on a manual clock and scheduler, so the seconds pass only when the test
 * advances them. Its two lambdas capture locals by reference: flipping hasReading changes the
 * tick's next answer, and runs counts the work done.
 */
#include "app/fallback_tick.h"

#include "platform/manual_scheduler.h"

#include <gtest/gtest.h>

namespace {

TEST(FallbackTick, RunsEveryThirtySecondsOnlyWhileTheBatteryHasNoReading) {
    ManualClock clock{Date{780000000.0}};
    ManualUptime uptime{100};
    ManualScheduler scheduler{clock, uptime};
    bool hasReading = false;
    int runs = 0;
    FallbackTick tick(scheduler, [&] { return hasReading; }, [&] { ++runs; });

    tick.follow();
    tick.follow();
    ASSERT_TRUE(tick.isRunning());
    EXPECT_EQ(scheduler.repeatingIntervals(), std::vector<double>{FallbackTick::kIntervalSeconds}) << "one timer";
    scheduler.advance(29);
    EXPECT_EQ(runs, 0);
    scheduler.advance(1);
    EXPECT_EQ(runs, 1);
    scheduler.advance(30);
    EXPECT_EQ(runs, 2);

    // A reading arrives: the next firing does nothing and ends the timer; a report ends it too.
    hasReading = true;
    scheduler.advance(30);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(tick.isRunning());
    hasReading = false;
    // With no reading, follow() starts the timer again; called once more with a reading, it ends
    // the timer without waiting for a firing.
    tick.follow();
    hasReading = true;
    tick.follow();
    EXPECT_FALSE(tick.isRunning());
    scheduler.advance(300);
    EXPECT_EQ(runs, 2);
}

}  // namespace
