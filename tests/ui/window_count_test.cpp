/*
 * Checks that the number of open windows rises and falls with the lifetime of guard objects, and
 * that a quit request, once made, is reported.
 */
#include "ui/window_count.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(WindowCountTest, TheCountFollowsTheWindowsGuards) {
    // The exact counts below hold only if no guard is alive yet.
    ASSERT_EQ(WindowCount::openWindowCount(), 0);
    auto settings = std::make_unique<QWidget>();
    new WindowCount::Guard(settings.get());  // owned by the window
    auto onboarding = std::make_unique<WindowCount::Guard>();  // held while a window shows
    EXPECT_EQ(WindowCount::openWindowCount(), 2);
    settings.reset();
    EXPECT_EQ(WindowCount::openWindowCount(), 1) << "the guard goes with its window";
    onboarding.reset();
    EXPECT_EQ(WindowCount::openWindowCount(), 0);

    EXPECT_FALSE(WindowCount::userRequestedQuit());
    WindowCount::requestQuit();
    EXPECT_TRUE(WindowCount::userRequestedQuit());
}

}  // namespace
