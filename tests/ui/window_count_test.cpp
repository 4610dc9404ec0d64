#include "ui/window_count.h"

#include <gtest/gtest.h>

namespace {

using WindowCount::ActivationPolicy;

TEST(WindowCountTest, PolicyFollowsOpenWindows) {
    ASSERT_EQ(WindowCount::openWindowCount(), 0);
    WindowCount::windowOpened();  // settings
    WindowCount::windowOpened();  // onboarding
    EXPECT_EQ(WindowCount::openWindowCount(), 2);
    EXPECT_EQ(WindowCount::activationPolicy(), ActivationPolicy::Regular);
    WindowCount::windowClosed();
    EXPECT_EQ(WindowCount::openWindowCount(), 1);
    EXPECT_EQ(WindowCount::activationPolicy(), ActivationPolicy::Regular);
    WindowCount::windowClosed();
    EXPECT_EQ(WindowCount::openWindowCount(), 0);
    EXPECT_EQ(WindowCount::activationPolicy(), ActivationPolicy::Accessory);
    WindowCount::windowClosed();
    EXPECT_EQ(WindowCount::openWindowCount(), 0) << "never below zero";
    EXPECT_EQ(WindowCount::activationPolicy(), ActivationPolicy::Accessory);

    EXPECT_FALSE(WindowCount::userRequestedQuit());
    WindowCount::requestQuit();
    EXPECT_TRUE(WindowCount::userRequestedQuit());
}

}  // namespace
