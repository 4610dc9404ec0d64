/*
 * Checks the timers driven by the Qt event loop and the hand-driven scheduler that stands in for
 * them. The real one is tested with intervals of 10 ms and a wait on the event loop. The manual
 * one moves a wall clock and an uptime clock itself, so its firings can be compared to the second.
 */
#include "platform/scheduler.h"
#include "event_wait.h"
#include "platform/manual_scheduler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The limit is tolerance divided by interval: 1 / 20 is exactly 5 percent and coarse, 0.99 / 20 is
// 4.95 percent and precise.
TEST(Scheduler, ToleranceFromFivePercentMakesACoarseTimer) {
    const struct {
        double interval;
        double tolerance;
        Qt::TimerType type;
    } cases[] = {{30, 3, Qt::CoarseTimer}, {1, 0.2, Qt::CoarseTimer},    {2, 0.5, Qt::CoarseTimer},
                 {20, 1, Qt::CoarseTimer}, {20, 0.99, Qt::PreciseTimer}, {2, 0, Qt::PreciseTimer}};
    for (const auto& c : cases) {
        EXPECT_EQ(Scheduler::timerType(c.interval, c.tolerance), c.type)
            << c.interval << " / " << c.tolerance;
    }
}

TEST(Scheduler, MainLoopTimerRunsItsWorkAfterTheFiringAndStopsWithItsOwner) {
    QObject context;
    int runs = 0;
    auto timer = Scheduler::main().repeating(0.01, 0, &context, [&] { ++runs; });
    EXPECT_TRUE(waitFor([&] { return runs >= 2; }));

    // A firing queued before the timer went away does nothing.
    timer.reset();
    // The count is taken after the timer is gone, so a firing delivered by the event processing
    // below would show as a difference.
    const int before = runs;
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, before);

    bool delayed = false;
    Scheduler::main().after(0.01, &context, [&] { delayed = true; });
    EXPECT_TRUE(waitFor([&] { return delayed; }));
}

TEST(ManualScheduler, RunsDueWorkInTimeOrderAndKeepsSleepOutOfTheAwakeClock) {
    ManualClock clock(Date{1000});
    ManualUptime uptime(50);
    ManualScheduler scheduler(clock, uptime);
    QObject context;
    QStringList runs;
    // Uptime starts at 50, so this is due at 53, 56 and 59, and the single run below at 54.
    // Advancing by 7 stops at 57, before the third firing.
    auto every3 =
        scheduler.repeating(3, 0.3, &context, [&] { runs << QString("3s@%1").arg(uptime.seconds()); });
    scheduler.after(4, &context, [&] { runs << QString("once@%1").arg(uptime.seconds()); });
    EXPECT_EQ(scheduler.repeatingIntervals(), std::vector<double>{3});
    EXPECT_EQ(scheduler.pendingDelays(), std::vector<double>{4});

    scheduler.advance(7);
    EXPECT_EQ(runs, (QStringList{"3s@53", "once@54", "3s@56"}));
    EXPECT_EQ(clock.now(), Date{1007});
    EXPECT_EQ(uptime.seconds(), 57);

    runs.clear();
    // Sleep moves the wall clock by 100 and leaves uptime at 57, so nothing becomes due.
    scheduler.sleep(100);
    EXPECT_EQ(clock.now(), Date{1107});
    EXPECT_EQ(uptime.seconds(), 57);
    scheduler.stall(10);  // held back: the overdue firing runs once, at the next advance
    EXPECT_TRUE(runs.isEmpty());
    scheduler.advance(0);
    EXPECT_EQ(runs, QStringList{"3s@67"});

    every3.reset();
    {
        // The context dies before its work is due one second later, which must cancel the work;
        // otherwise the advance by 10 would add an entry.
        QObject gone;
        scheduler.after(1, &gone, [&] { runs << "gone"; });
    }
    scheduler.advance(10);
    EXPECT_EQ(runs, QStringList{"3s@67"});
    EXPECT_TRUE(scheduler.repeatingIntervals().empty());
}

}  // namespace
