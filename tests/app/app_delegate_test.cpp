/*
 * Drives the application's start and quit decisions without running the whole program.
 * Command-line words become switches, a launch opens its windows according to what the settings
 * store holds, and a quit is let through or refused. The tests share the standard settings, the
 * shared window controllers and a quit flag that lasts for the process, so they depend on what ran
 * before them and restore or clear some of what they change.
 */
#include "app/app_delegate.h"
#include "platform/date.h"
#include "deferred_deletes.h"
#include "mouse_clicks.h"
#include "ui/window_count.h"
#include "windows/launch_window.h"
#include "windows/onboarding_controller.h"
#include "windows/onboarding_view.h"
#include "windows/star_prompt_controller.h"
#include "windows/whats_new_controller.h"
#include "windows/whats_new_view.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

TEST(AppDelegate, TheLaunchSwitches) {
    // The word after --testalert is taken as its kind, here "heat". Diagnostics has no switch of
    // its own name: --energylog turns it on here, and --testiconloss does so below.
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
    // Either reason is enough for Now: the first argument is the user's own quit, the second a
    // signal or the end of the session. With neither the answer is Cancel, so closing the last
    // window does not end the program.
    EXPECT_EQ(AppDelegate::terminationRule(true, false), Reply::Now) << "the user's own quit";
    EXPECT_EQ(AppDelegate::terminationRule(false, true), Reply::Now) << "a signal or the session's end";
    EXPECT_EQ(AppDelegate::terminationRule(false, false), Reply::Cancel) << "anything else";
    AppDelegate delegate(AppDelegate::Switches{});
    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
}

TEST(AppDelegate, TheLaunchWindowsOnTheFirstAndALaterRun) {
    Defaults defaults = Defaults::standard();
    // A flag left by an earlier test would make this a later run, and the checks below would then
    // fail for the wrong reason.
    ASSERT_FALSE(defaults.contains("hasOnboarded"));
    AppDelegate delegate(AppDelegate::Switches{});
    // Taken before the call and compared with a second reading after it, so the stored install
    // date is bracketed without a simulated clock.
    const double before = Date::now().unixSeconds();

    delegate.showLaunchWindows();
    LaunchWindow* onboarding = OnboardingController::shared().window();
    ASSERT_NE(onboarding, nullptr) << "the first run shows onboarding";
    const std::optional<double> installed = defaults.real("starPromptInstallDate");
    ASSERT_TRUE(installed.has_value());
    EXPECT_GE(*installed, before);
    EXPECT_LE(*installed, Date::now().unixSeconds());
    EXPECT_EQ(defaults.text("lastWhatsNewVersion"), WhatsNewController::currentVersion());
    EXPECT_EQ(defaults.text("starPromptLastLaunchedVersion"), WhatsNewController::currentVersion());
    const auto& previous = StarPromptController::shared().previousAtLaunch();
    ASSERT_TRUE(previous.has_value()) << "the launch is recorded";
    EXPECT_EQ(*previous, WhatsNewController::currentVersion()) << "stored as seen before the launch is recorded";
    EXPECT_EQ(StarPromptController::shared().window(), nullptr) << "no star prompt on the first run";

    // Skipping is what stores hasOnboarded, and the second showLaunchWindows below relies on that
    // flag to count as a later run.
    qobject_cast<OnboardingView*>(onboarding->content())->skip();
    EXPECT_EQ(defaults.boolean("hasOnboarded"), true);
    // Objects given to deleteLater stay alive until their deferred deletes are handled. No event
    // loop runs here, so they are flushed before the open windows are counted.
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), 0);

    delegate.showLaunchWindows();
    EXPECT_EQ(OnboardingController::shared().window(), nullptr) << "a later run shows no onboarding";
    EXPECT_EQ(StarPromptController::shared().window(), nullptr) << "nor the prompt for the same version";
    EXPECT_EQ(defaults.real("starPromptInstallDate"), installed) << "the install date never changes";
}

TEST(AppDelegate, TheWhatsNewStarBannerOpensTheStarPromptsPageAndKeepsTheWindow) {
    // The shared controllers, as the program wires them, with the star prompt's opener simulated.
    AppDelegate::wireLaunchWindows();
    StarPromptController& prompt = StarPromptController::shared();
    QList<QUrl> opened;
    // The controller is shared and outlives this test, while the simulated opener holds a
    // reference to the local list. The saved opener has to go back before that list is destroyed.
    const auto savedOpener = prompt.openURL;
    const auto savedRepository = prompt.repository;
    prompt.openURL = [&opened](const QUrl& url) {
        opened.append(url);
        return true;
    };
    prompt.repository = RepositoryAddress::parse("https://example.org/owner/name");
    Defaults standard = Defaults::standard();
    // Both keys are checked after the click. A leftover starred value would let that check pass
    // without the click, and a leftover round would fail the other.
    standard.remove("starPromptStarred");
    standard.remove("starPromptRound");

    const auto release = WhatsNewRelease::lookup("0.3.28");
    ASSERT_TRUE(release);
    std::unique_ptr<QWidget> window = WhatsNewController::shared().makeWindow(*release);
    auto* view = window->findChild<WhatsNewView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->showsBanner());
    ASSERT_TRUE(view->layout().banner.has_value());
    // The button's place comes from the view's own layout, so the click still lands when the
    // banner moves.
    const QPointF button = view->layout().banner->button.center();
    pressAndRelease(*view, button, button);

    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.org/owner/name")});
    EXPECT_EQ(standard.boolean("starPromptStarred"), true);
    EXPECT_FALSE(standard.contains("starPromptRound")) << "the round is the close's business";
    // Searched for again, because the old pointer would not show whether the view had been taken
    // out of the window.
    EXPECT_NE(window->findChild<WhatsNewView*>(), nullptr) << "the window keeps its content";

    prompt.openURL = savedOpener;
    prompt.repository = savedRepository;
    standard.remove("starPromptStarred");
}

// Runs last in this file: the user's quit flag, once set, stays set for the process.
TEST(AppDelegate, AQuitRequestIsSwallowedUnlessTheUserAskedForIt) {
    AppDelegate delegate(AppDelegate::Switches{});
    // The events are handed straight to the filter and not sent, so the test process itself is not
    // asked to quit.
    QEvent quit(QEvent::Quit);
    QEvent other(QEvent::User);
    EXPECT_FALSE(delegate.eventFilter(QCoreApplication::instance(), &other));
    // In Qt a filter that returns true stops the event there, and false passes it on. The
    // unrelated event above must therefore give false even before the user has asked to quit.
    EXPECT_TRUE(delegate.eventFilter(QCoreApplication::instance(), &quit)) << "refused";
    WindowCount::requestQuit();
    EXPECT_FALSE(delegate.eventFilter(QCoreApplication::instance(), &quit)) << "let through";
}
