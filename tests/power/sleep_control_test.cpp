/*
 * Checks the parser that finds the SleepDisabled flag in a power settings listing, then the
 * controls that switch and read back that flag. The two real controls share one FakeSleepLock,
 * whose call log shows which of them let it ask. The mock keeps its state itself, so it is checked
 * without a lock.
 */
#include "power/sleep_control.h"
#include "power/stay_awake_fakes.h"

#include <gtest/gtest.h>

namespace {

TEST(SleepControl, PowerManagementStatusRule) {
    // One or several tabs or blanks may part the name from its value, but nothing may follow the
    // value, so "1 (by Brightwell)" counts as off.
    const struct {
        const char* name;
        QByteArray output;
        bool disabled;
    } cases[] = {
        {"two tabs and 1", " SleepDisabled\t\t1\n", true},
        {"a blank and 0", " SleepDisabled 0\n", false},
        {"no such line", "System-wide power settings:\n sleep 1\n", false},
        {"no value", "SleepDisabled\n", false},
        {"first line decides", "x\n SleepDisabled 0\n SleepDisabled 1\n", false},
        {"first line decides, other way", "SleepDisabled\t1\nSleepDisabled\t0\n", true},
        {"case matters", " sleepdisabled 1\n", false},
        {"trailing fields", " SleepDisabled 1 (by Brightwell)\n", false},
        {"empty lines skipped", "\n\n\tSleepDisabled   1", true},
        {"not UTF-8", QByteArray("SleepDisabled 1 \xff\n"), false},
        {"nothing", QByteArray(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SleepControl::parsePmsetSleepDisabled(c.output), c.disabled) << c.name;
}

TEST(SleepControl, MockRemembersWhatItWasAsked) {
    MockSleepControl mock(true, false);
    EXPECT_TRUE(mock.clearsUnattended());
    EXPECT_FALSE(mock.readSleepDisabled());
    EXPECT_TRUE(mock.setSleepDisabled(true));
    EXPECT_TRUE(mock.readSleepDisabled());
    EXPECT_TRUE(mock.setSleepDisabled(false));
    EXPECT_FALSE(mock.readSleepDisabled());
    EXPECT_FALSE(MockSleepControl(false, true).clearsUnattended());
}

// Only the interactive control lets the system ask; both read the result back from the lock.
TEST(SleepControl, RealControlsSwitchTheLockAndReadItBack) {
    FakeSleepLock lock;
    // With grantsWhenAsked left on, a plain take now fails and an asking one succeeds, which is
    // what tells the two controls apart.
    lock.grantsWithoutAsking = false;
    AuthorizedSleepControl authorized(lock);
    InteractiveSleepControl interactive(lock);
    EXPECT_TRUE(authorized.clearsUnattended());
    EXPECT_FALSE(interactive.clearsUnattended());

    EXPECT_FALSE(authorized.setSleepDisabled(true)) << "no grant without asking";
    EXPECT_FALSE(authorized.readSleepDisabled());
    EXPECT_TRUE(authorized.setSleepDisabled(false)) << "already enabled: the read-back matches";
    EXPECT_TRUE(interactive.setSleepDisabled(true));
    EXPECT_TRUE(authorized.readSleepDisabled());
    EXPECT_TRUE(interactive.setSleepDisabled(false));
    // The first "release" is the authorized control switching off a lock that nobody held. Reading
    // the state leaves no entry.
    EXPECT_EQ(lock.calls, (QStringList{"take", "release", "take asking", "release"}));
}

}  // namespace
