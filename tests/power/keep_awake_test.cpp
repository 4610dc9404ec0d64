/*
 * Drives KeepAwake with a clock moved by hand and a fake display that counts holds and releases.
 * One hold has to span repeated starts, a timed period has to give it back when its time is
 * reached, and a preview has to look active without taking one.
 */
#include "platform/manual_scheduler.h"
#include "power/keep_awake.h"
#include "power/stay_awake_fakes.h"

#include <gtest/gtest.h>

namespace {

// The order of the members counts: the scheduler is built from the clock and the uptime, and
// KeepAwake from the display, the scheduler and the clock. Destruction runs backwards, so
// KeepAwake goes first while the rest still exist.
struct Rig {
    ManualClock clock{Date{800000000}};
    ManualUptime uptime;
    ManualScheduler scheduler{clock, uptime};
    FakeDisplayAwake display;
    KeepAwake keepAwake{display, scheduler, clock};
};

TEST(KeepAwake, HoldsTheDisplayOnceHoweverOftenItStarts) {
    Rig rig;
    EXPECT_FALSE(rig.keepAwake.active());
    EXPECT_EQ(rig.display.systemHolds, 0) << "building it holds nothing";

    rig.keepAwake.start(0);
    EXPECT_TRUE(rig.keepAwake.active());
    EXPECT_EQ(rig.keepAwake.selectedMinutes(), 0);
    EXPECT_EQ(rig.keepAwake.endsAt(), std::nullopt);
    rig.keepAwake.start(30);
    rig.keepAwake.start(0);
    EXPECT_EQ(rig.display.systemHolds, 1);
    EXPECT_EQ(rig.display.lastReason, "Keep display awake (Brightwell)");
    EXPECT_TRUE(rig.display.isHeld());

    // An hour is well past the 30 minutes chosen before, so an end left over from start(30) would
    // have fired by now.
    rig.scheduler.advance(3600);
    EXPECT_TRUE(rig.keepAwake.active()) << "the 30-minute end was cancelled";
    EXPECT_EQ(rig.keepAwake.endsAt(), std::nullopt);

    rig.keepAwake.stop();
    EXPECT_FALSE(rig.keepAwake.active());
    EXPECT_EQ(rig.display.systemReleases, 1);
    EXPECT_FALSE(rig.display.isHeld());
    rig.keepAwake.stop();
    EXPECT_EQ(rig.display.systemReleases, 1) << "a stop while off changes nothing";
}

TEST(KeepAwake, TimedPeriodEndsByItself) {
    Rig rig;
    rig.keepAwake.start(1);
    EXPECT_EQ(rig.keepAwake.selectedMinutes(), 1);
    EXPECT_EQ(rig.keepAwake.endsAt(), rig.clock.now().addingSeconds(60));
    rig.scheduler.advance(59);
    EXPECT_TRUE(rig.keepAwake.active());
    // 59 + 1 makes the full 60 seconds: the period ends on reaching its deadline, not after
    // passing it.
    rig.scheduler.advance(1);
    EXPECT_FALSE(rig.keepAwake.active());
    EXPECT_EQ(rig.keepAwake.selectedMinutes(), 0);
    EXPECT_EQ(rig.keepAwake.endsAt(), std::nullopt);
    EXPECT_EQ(rig.display.systemReleases, 1);

    rig.keepAwake.start(60);
    rig.keepAwake.start(5);
    EXPECT_EQ(rig.keepAwake.endsAt(), rig.clock.now().addingSeconds(300)) << "the new deadline replaces the old";
    rig.scheduler.advance(300);
    EXPECT_FALSE(rig.keepAwake.active());
}

TEST(KeepAwake, PreviewShowsTheModeWithoutHolding) {
    Rig rig;
    rig.keepAwake.setPreviewState(true, 60);
    EXPECT_TRUE(rig.keepAwake.active());
    EXPECT_EQ(rig.keepAwake.selectedMinutes(), 60);
    EXPECT_FALSE(rig.keepAwake.isHolding());
    EXPECT_EQ(rig.display.systemHolds, 0);
}

}  // namespace
