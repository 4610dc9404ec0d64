/*
 * Turns the --qaplaycharge words into a plan of a style and a count, then plays that plan on a
 * simulated scheduler. Each play arranges the next one, so one timer waits at a time however large
 * the count is.
 */
#include "app/charge_replay.h"
#include "platform/clock.h"
#include "platform/manual_scheduler.h"

#include <gtest/gtest.h>

using ChargeReplay::Plan;

TEST(ChargeReplay, ParsesTheStyleAndTheCount) {
    struct Case {
        const char* name;
        QStringList words;
        std::optional<Plan> plan;
    };
    // A missing, unreadable or zero count becomes 1, but a missing or unknown style gives no plan
    // at all. "glow" is no style, and the valid switch after it is not tried.
    const QList<Case> cases = {
        {"comet three times", {"--qaplaycharge", "comet", "3"}, Plan{ChargeAnimationStyle::comet, 3}},
        {"zero plays once",
         {"--qaplaycharge", "singularity", "0"},
         Plan{ChargeAnimationStyle::singularity, 1}},
        {"a word plays once",
         {"--qaplaycharge", "singularity", "x"},
         Plan{ChargeAnimationStyle::singularity, 1}},
        {"no count plays once", {"--qaplaycharge", "comet"}, Plan{ChargeAnimationStyle::comet, 1}},
        {"the style's case matters", {"--qaplaycharge", "Comet", "3"}, std::nullopt},
        {"no style", {"--qaplaycharge"}, std::nullopt},
        {"no switch", {"comet", "3"}, std::nullopt},
        {"the first switch counts", {"--qaplaycharge", "glow", "--qaplaycharge", "comet"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChargeReplay::parse(QStringList{"kestrin"} + c.words), c.plan) << c.name;
}

TEST(ChargeReplay, PlaysChainFromOneAnotherAtThreeThirteenTwentyThree) {
    ManualClock clock;
    ManualUptime uptime;
    ManualScheduler scheduler(clock, uptime);
    QObject context;
    QList<std::pair<double, qint64>> plays;
    double now = 0;
    ChargeReplay::schedule(Plan{ChargeAnimationStyle::comet, 3}, scheduler, &context,
                           [&](qint64 number, qint64 count, ChargeAnimationStyle style) {
                               EXPECT_EQ(count, 3);
                               EXPECT_EQ(style, ChargeAnimationStyle::comet);
                               plays.append({now, number});
                           });
    // The last play falls at 23 and they are ten seconds apart, so running on to 40 would catch an
    // unwanted fourth at 33. The time moves before the scheduler does, so a play fired within a
    // step is noted with that step's end.
    for (int step = 0; step < 40; ++step) {
        now += 1;
        scheduler.advance(1);
    }
    EXPECT_EQ(plays, (QList<std::pair<double, qint64>>{{3, 1}, {13, 2}, {23, 3}}));
}

TEST(ChargeReplay, AHugeCountKeepsOnePlayWaiting) {
    ManualClock clock;
    ManualUptime uptime;
    ManualScheduler scheduler(clock, uptime);
    QObject context;
    qint64 played = 0;
    ChargeReplay::schedule(Plan{ChargeAnimationStyle::singularity, std::numeric_limits<qint64>::max()},
                           scheduler, &context, [&](qint64, qint64, ChargeAnimationStyle) { ++played; });
    // Queuing every play up front would never finish with this count.
    EXPECT_EQ(scheduler.pendingDelays().size(), 1u);
    // The first play comes at 3 and the hundredth 99 gaps of 10 later, at 993. Timers set during
    // this single advance must fire within it too, and the play at 1003 is then the one left
    // waiting.
    scheduler.advance(3 + 10 * 99);
    EXPECT_EQ(played, 100);
    EXPECT_EQ(scheduler.pendingDelays().size(), 1u);
}
