#include "tools/render/film_scenes.h"

#include "power/sleep_control.h"

#include <gtest/gtest.h>

namespace {

// The pictures' lid-closed mode runs whole (set up, started, checked, stopped) on a switch that
// only records, so no picture can leave the machine's sleep setting changed.
TEST(DemoLidClosedMode, RunsOnASwitchThatOnlyRecords) {
    const QString suiteName = "bwl.test.film-scenes";
    Defaults::removePersistentDomain(suiteName);
    std::unique_ptr<WideAwake> mode = FilmScenes::demoLidClosedMode(Defaults::suite(suiteName), 27.6, 72);

    EXPECT_TRUE(mode->configure(WideAwake::Mode::automatic)) << "no one is asked";
    EXPECT_FALSE(mode->needsSetup());
    // Held here: stopping hands the mode a fresh switch and lets go of this one.
    const std::shared_ptr<SleepControl> started = mode->control();
    auto* sleepSwitch = dynamic_cast<MockSleepControl*>(started.get());
    ASSERT_NE(sleepSwitch, nullptr);
    EXPECT_TRUE(sleepSwitch->clearsUnattended());

    ASSERT_TRUE(mode->start(0));
    EXPECT_TRUE(sleepSwitch->disabled());
    EXPECT_EQ(mode->checkSafety(), std::nullopt) << "27.6 °C at 72 % is safe";
    mode->stop(WideAwake::EndReason::user);
    EXPECT_FALSE(sleepSwitch->disabled());
    ASSERT_TRUE(mode->lastSession());
    EXPECT_EQ(mode->lastSession()->startPercent, 72);

    // Each set's own reading reaches the safety rules.
    std::unique_ptr<WideAwake> hot = FilmScenes::demoLidClosedMode(Defaults::suite(suiteName), 46, 63);
    ASSERT_TRUE(hot->configure(WideAwake::Mode::interactive));
    ASSERT_TRUE(hot->start(0));
    EXPECT_EQ(hot->checkSafety(), WideAwake::EndReason::thermal);
    Defaults::removePersistentDomain(suiteName);
}

}  // namespace
