#include "app/app_delegate.h"
#include "ui/window_count.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

TEST(AppDelegate, TheLaunchSwitches) {
    const auto switches = AppDelegate::Switches::fromArguments(
        {"kestrin", "--testalert", "heat", "--teststicky", "--testpanel", "--energylog"});
    EXPECT_EQ(switches.testAlert, QString("heat"));
    EXPECT_TRUE(switches.testSticky);
    EXPECT_TRUE(switches.testPanel);
    EXPECT_FALSE(switches.testStarPrompt);
    EXPECT_FALSE(switches.testGlow);
    EXPECT_TRUE(switches.diagnostics);
    EXPECT_EQ(AppDelegate::Switches::fromArguments({"kestrin", "--testalert"}).testAlert, std::nullopt)
        << "without its kind the alert is not armed";
    EXPECT_TRUE(AppDelegate::Switches::fromArguments({"kestrin", "--testiconloss"}).diagnostics);
}

TEST(AppDelegate, TheTerminationRule) {
    using Reply = AppDelegate::TerminateReply;
    EXPECT_EQ(AppDelegate::terminationRule(true, false), Reply::Now) << "the user's own quit";
    EXPECT_EQ(AppDelegate::terminationRule(false, true), Reply::Now) << "a signal or the session's end";
    EXPECT_EQ(AppDelegate::terminationRule(false, false), Reply::Cancel) << "anything else";
    AppDelegate delegate(AppDelegate::Switches{});
    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
}

// Runs last in this file: the user's quit flag, once set, stays set for the process.
TEST(AppDelegate, AQuitRequestIsSwallowedUnlessTheUserAskedForIt) {
    AppDelegate delegate(AppDelegate::Switches{});
    QEvent quit(QEvent::Quit);
    QEvent other(QEvent::User);
    EXPECT_FALSE(delegate.eventFilter(QCoreApplication::instance(), &other));
    EXPECT_TRUE(delegate.eventFilter(QCoreApplication::instance(), &quit)) << "refused";
    WindowCount::requestQuit();
    EXPECT_FALSE(delegate.eventFilter(QCoreApplication::instance(), &quit)) << "let through";
}
