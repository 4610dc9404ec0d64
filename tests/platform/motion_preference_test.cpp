/*
 * Checks the two sources of the reduced motion choice, desktop settings and an environment
 * variable, as separate functions.
 */
#include "platform/motion_preference.h"

#include <gtest/gtest.h>

namespace {

TEST(MotionPreference, ReducedWhenTheDesktopTurnsAnimationsOff) {
    // An empty optional means that desktop gave no answer, which does not reduce motion. Of the
    // KDE factors here only 0 does: 2.5 makes animations longer but leaves them running.
    const struct {
        const char* name;
        std::optional<bool> gnomeAnimations;
        std::optional<double> kdeDurationFactor;
        bool reduced;
    } cases[] = {
        {"nothing answered", std::nullopt, std::nullopt, false},
        {"GNOME animations on", true, std::nullopt, false},
        {"GNOME animations off", false, std::nullopt, true},
        {"KDE at normal speed", std::nullopt, 1.0, false},
        {"KDE slowed down", std::nullopt, 2.5, false},
        {"KDE instant", std::nullopt, 0.0, true},
        {"either one off is enough", true, 0.0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MotionPreference::reducedBySettings(c.gnomeAnimations, c.kdeDurationFactor), c.reduced)
            << c.name;
}

TEST(MotionPreference, TheEnvironmentForcesItOnlyWithOne) {
    // Being set is not enough: 0, yes and an empty value force nothing.
    for (const auto& [value, forced] : {std::pair{"1", true}, {"0", false}, {"yes", false}, {"", false}}) {
        qputenv("KESTRIN_REDUCE_MOTION", value);
        EXPECT_EQ(MotionPreference::forcedByEnvironment(), forced) << value;
    }
    qunsetenv("KESTRIN_REDUCE_MOTION");
    EXPECT_FALSE(MotionPreference::forcedByEnvironment());
}

}  // namespace
