/*
 * Checks how the light or dark look of the status area is chosen: a fixed look wins, then the
 * first of three sources with an answer, and dark is the fallback.
 */
#include "ui/app_appearance.h"

#include <gtest/gtest.h>

namespace {

TEST(AppAppearanceTest, StatusAreaTakesTheFirstSourceThatKnows) {
    using AppAppearance::statusArea;
    const auto Dark = Appearance::Dark;
    const auto Light = Appearance::Light;
    // The panel's theme, the desktop's colour scheme, the desktop's palette.
    EXPECT_EQ(statusArea(Light, {true, true, true}), Light) << "a render mode's fixed look";
    EXPECT_EQ(statusArea(std::nullopt, {true, false, false}), Dark) << "a dark panel on a light desktop";
    // False is an answer, not a gap: it means light and ends the search, while nullopt passes to
    // the next source.
    EXPECT_EQ(statusArea(std::nullopt, {false, true, true}), Light) << "a light panel on a dark desktop";
    EXPECT_EQ(statusArea(std::nullopt, {std::nullopt, false, true}), Light);
    EXPECT_EQ(statusArea(std::nullopt, {std::nullopt, std::nullopt, false}), Light);
    EXPECT_EQ(statusArea(std::nullopt, {std::nullopt, std::nullopt, std::nullopt}), Dark) << "most panels are dark";
}

}  // namespace
