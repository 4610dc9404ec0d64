/*
 * Drives OnboardingController against a throwaway settings domain and a count of open windows, to
 * pin down when its window appears, is reused and goes away. The tests call show() and then end
 * the window by different routes: Skip, the window's own close, Escape, the last page's button or
 * closedWithoutFinishing(). They then check that window() is null and whether the onboarding key
 * was stored. The window count is shared by the whole process and drops to 0 only once deferred
 * deletes have run, so flushDeferredDeletes() comes before it is read at the end.
 */
#include "windows/onboarding_controller.h"

#include "../tabs/fixed_reading_monitor.h"
#include "deferred_deletes.h"
#include "ui/window_count.h"
#include "windows/launch_window.h"
#include "windows/onboarding_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// The controller is built from defaults, so defaults must stay declared first: members are
// constructed in this order and destroyed in reverse.
struct OnboardingFixture {
    Defaults defaults;
    OnboardingController controller;

    OnboardingFixture() : defaults(fresh()), controller(defaults) {}
    // The body runs before either member is destroyed, so the domain is removed through a live
    // defaults object.
    ~OnboardingFixture() { defaults.removePersistentDomain(); }
    // Clearing the domain before opening it keeps a key left by an aborted run from making
    // onboarding look done.
    static Defaults fresh() {
        Defaults::removePersistentDomain("test.onboarding");
        return Defaults::suite("test.onboarding");
    }
};

TEST(OnboardingController, ShowBuildsOneWindowAndFinishRecordsIt) {
    // A window left over from an earlier test would falsify every count below, so the test stops
    // here if one exists.
    ASSERT_EQ(WindowCount::openWindowCount(), 0);
    OnboardingFixture f;
    f.controller.show();
    LaunchWindow* window = f.controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(760, 560));
    EXPECT_TRUE(window->hasCloseControl());
    EXPECT_NE(qobject_cast<OnboardingView*>(window->content()), nullptr);
    EXPECT_EQ(window->windowRole(), "brightwell-onboarding");
    EXPECT_EQ(WindowCount::openWindowCount(), 1);
    f.controller.show();
    EXPECT_EQ(f.controller.window(), window) << "a second show only fronts it";
    EXPECT_EQ(WindowCount::openWindowCount(), 1);

    // Skip counts as finishing: the key is true and window() is null as soon as skip() returns,
    // while the widget itself may live until the flush.
    qobject_cast<OnboardingView*>(window->content())->skip();
    EXPECT_EQ(f.defaults.boolean(OnboardingController::kHasOnboardedKey), true);
    EXPECT_EQ(f.controller.window(), nullptr);
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), 0);
}

TEST(OnboardingController, AClosedWindowIsForgottenButOnboardingIsNotDone) {
    ASSERT_EQ(WindowCount::openWindowCount(), 0);
    OnboardingFixture f;
    f.controller.show();
    // A QPointer turns null when its object is deleted. The isVisible() check after close()
    // therefore relies on the deletion being deferred to the flush.
    QPointer<LaunchWindow> window = f.controller.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->close()) << "the window manager's close goes through the controller";
    EXPECT_EQ(f.controller.window(), nullptr);
    EXPECT_FALSE(window->isVisible());
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), 0);
    // contains() is stricter than reading the value: it also fails if false had been stored.
    EXPECT_FALSE(f.defaults.contains(OnboardingController::kHasOnboardedKey))
        << "onboarding returns next time";

    f.controller.show();
    ASSERT_NE(f.controller.window(), nullptr) << "a new window";
    EXPECT_EQ(WindowCount::openWindowCount(), 1);
    f.controller.closedWithoutFinishing();
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), 0);
}

// Escape is the close control: the window goes, onboarding is not done and nothing follows.
TEST(OnboardingController, EscapeClosesLikeTheCloseControl) {
    OnboardingFixture f;
    int followed = 0;
    f.controller.afterFinish = [&followed] { ++followed; };
    f.controller.show();
    LaunchWindow* window = f.controller.window();
    ASSERT_NE(window, nullptr);
    // sendEvent() bypasses the window system's choice of target, so the test picks the focus
    // widget, or the content when nothing has focus.
    QWidget* focused = window->focusWidget() ? window->focusWidget() : window->content();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(focused, &escape);
    EXPECT_EQ(f.controller.window(), nullptr);
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), 0);
    EXPECT_FALSE(f.defaults.contains(OnboardingController::kHasOnboardedKey));
    EXPECT_EQ(followed, 0);
}

// "Open Brightwell" on the last page records onboarding and then hands over (the application
// opens its panel there), once the window is gone.
TEST(OnboardingController, TheLastPagesButtonHandsOverAfterTheWindowCloses) {
    OnboardingFixture f;
    int followed = 0;
    bool windowGoneFirst = false;
    // The handler samples window() while it runs, so the test proves the order of the two events
    // and not just the final state.
    f.controller.afterFinish = [&] {
        ++followed;
        windowGoneFirst = f.controller.window() == nullptr;
    };
    f.controller.show();
    auto* view = qobject_cast<OnboardingView*>(f.controller.window()->content());
    ASSERT_NE(view, nullptr);
    // Four advances go from step 0 to step 4; the fifth, below, finishes.
    for (int step = 0; step < 4; ++step) view->advance();
    ASSERT_TRUE(view->flow().isLastStep());
    EXPECT_EQ(view->flow().primaryLabel(), "Open Brightwell");
    view->advance();
    // The key is stored within advance(), but afterFinish waits for the event loop, so it still
    // reads 0 here and 1 after processEvents().
    EXPECT_EQ(f.defaults.boolean(OnboardingController::kHasOnboardedKey), true);
    EXPECT_EQ(followed, 0) << "on the next turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(followed, 1);
    EXPECT_TRUE(windowGoneFirst);
    f.controller.finish();
    QCoreApplication::processEvents();
    EXPECT_EQ(followed, 1) << "a second finish without a window opens nothing";
    flushDeferredDeletes();
}

// The pages show the program's reading, and a later one: the health the system's report adds a
// few seconds after the start reaches them as it reaches the panel.
TEST(OnboardingController, ThePagesFollowTheProgramsReadings) {
    OnboardingFixture f;
    FixedReadingMonitors monitors;
    BatterySnapshot reading;
    reading.percent = 62;
    reading.designCapacitymAh = 5000;
    reading.nominalCapacitymAh = 4350;
    BatteryMonitor::Dependencies dependencies;
    // Captured by reference, so a later change to reading is what the next refresh() returns.
    dependencies.read = [&reading] { return std::optional<BatterySnapshot>(reading); };
    dependencies.hasBattery = true;
    dependencies.clock = &monitors.clock;
    dependencies.uptime = &monitors.uptime;
    dependencies.scheduler = &monitors.scheduler;
    dependencies.store = std::make_unique<HistoryStore>(monitors.folder.filePath("history.json"));
    dependencies.heatLog = std::make_unique<HeatEventLog>(monitors.folder.filePath("heatlog.json"));
    dependencies.timeline = std::make_unique<TimelineStore>(monitors.folder.filePath("timeline.jsonl"));
    BatteryMonitor monitor(std::move(dependencies));
    f.controller.monitor = &monitor;
    f.controller.show();
    auto* view = qobject_cast<OnboardingView*>(f.controller.window()->content());
    ASSERT_NE(view, nullptr);
    view->appear();
    ASSERT_TRUE(view->snapshot());
    // 4350 of 5000 mAh gives 87 percent.
    EXPECT_EQ(view->snapshot()->healthPercent(), 87);

    // The capacities stay as they were, so 89 can only come from the reported maximum, which wins
    // over the computed 87. It reaches the open view through refresh(), without a second appear().
    reading.appleMaximumCapacityPercent = 89;
    monitor.refresh(QStringLiteral("the system's report"));
    ASSERT_TRUE(view->snapshot());
    EXPECT_EQ(view->snapshot()->healthPercent(), 89) << "as the panel shows it";
    // The monitor is declared after the fixture and so destroyed before it; the window is closed
    // while the monitor still exists.
    f.controller.closedWithoutFinishing();
}

}  // namespace
