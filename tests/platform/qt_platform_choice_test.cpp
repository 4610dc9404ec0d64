/*
 * Runs a table of session situations through the platform choice: an X11 display picks xcb even
 * when Wayland is present, and a choice made by the user leaves the default, empty result.
 */
#include "platform/qt_platform_choice.h"

#include <gtest/gtest.h>

namespace {

TEST(QtPlatformChoiceTest, X11WheneverThereIsOneUnlessTheUserChose) {
    struct Case {
        const char* name;
        bool display, wayland, chosen;
        QtPlatformChoice choice;
    };
    // The second field of the expected choice is true just for Wayland without X11.
    const Case cases[] = {
        {"Wayland with XWayland", true, true, false, {"xcb", false}},
        {"X11 session", true, false, false, {"xcb", false}},
        {"Wayland without XWayland", false, true, false, {{}, true}},
        {"the user's choice wins", true, true, true, {}},
        {"no session at all", false, false, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtPlatformChoice::choose(c.display, c.wayland, c.chosen), c.choice) << c.name;
}

}  // namespace
