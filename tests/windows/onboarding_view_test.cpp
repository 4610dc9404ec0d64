/*
 * Exercises OnboardingView through its own calls, mostly without a window: a test makes it appear,
 * moves through the pages, then inspects the flow, the layout and the animation state or compares
 * a rendering with an approved image. CountedView supplies a fixed reading and counts reads and
 * finishes, which shows that the battery is read once per appearance and that finishing is only
 * reported through a callback. One test places the view in a real LaunchWindow, because its
 * animations run while it is on screen and must stop when it is hidden.
 */
#include "windows/onboarding_view.h"

#include "approved_image.h"
#include "event_wait.h"
#include "platform/render.h"
#include "test_support.h"
#include "windows/launch_window.h"
#include "windows/onboarding_pages.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

BatterySnapshot demoReading() {
    BatterySnapshot snapshot;
    snapshot.designCapacitymAh = 6000;
    snapshot.nominalCapacitymAh = 5520;  // 92 %
    snapshot.currentMaxCapacitymAh = 5520;
    snapshot.cycleCount = 214;
    snapshot.temperatureC = 30.4;
    return snapshot;
}

// A view whose appearance reads `reading` and counts the reads.
struct CountedView {
    int reads = 0;
    int finishes = 0;
    // Declared after the counters, so they are ready before the view is built and outlive it. Both
    // callbacks hold this, so a CountedView must stay at its address and not be copied or moved.
    OnboardingView view;

    CountedView(std::optional<qint64> forced, bool revealed,
                std::optional<BatterySnapshot> reading = demoReading())
        : view([this] { ++finishes; }, forced, revealed) {
        // The reading is captured by value because the constructor's parameter is gone by the time
        // the view calls the reader.
        view.setBatteryReader([this, reading] {
            ++reads;
            return reading;
        });
    }
};

TEST(OnboardingView, AForcedRevealedStepShowsItsFinalStateAtOnce) {
    CountedView counted(1, true);
    counted.view.appear();
    EXPECT_EQ(counted.reads, 1) << "one battery reading per appearance";
    EXPECT_TRUE(counted.view.flow().revealed);
    EXPECT_EQ(counted.view.heroFill(), 1);
    EXPECT_FALSE(counted.view.isAnimating()) << "no animation in a render";
    EXPECT_EQ(counted.view.snapshot(), demoReading());
}

TEST(OnboardingView, SkipAndTheLastButtonFinishWithoutClosingAnything) {
    CountedView counted(std::nullopt, false);
    counted.view.appear();
    // Skip only calls the callback, so the same view can go on from step 0. Four advances then
    // reach step 4 and the fifth reports the second finish.
    counted.view.skip();
    EXPECT_EQ(counted.finishes, 1);
    EXPECT_EQ(counted.view.flow().currentStep(), 0) << "Skip shows no other page";
    for (int i = 0; i < 4; ++i) counted.view.advance();
    EXPECT_EQ(counted.view.flow().currentStep(), 4);
    EXPECT_TRUE(counted.view.flow().revealed) << "passing the battery page revealed its figures";
    counted.view.advance();
    EXPECT_EQ(counted.finishes, 2);
    EXPECT_EQ(counted.view.flow().step, 4);
    // Moving between pages does not read the battery again; only appear() did.
    EXPECT_EQ(counted.reads, 1);
}

TEST(OnboardingView, TheLayoutFollowsTheStepOnShow) {
    // Step 7 is past the last page, where Skip is hidden but Back remains, so one layout covers
    // both the missing button and the collapsed top bar.
    CountedView counted(7, true);
    counted.view.appear();
    const OnboardingView::Layout seven = counted.view.layOut();
    EXPECT_TRUE(seven.skip.isEmpty());
    EXPECT_FALSE(seven.back.isEmpty());
    EXPECT_EQ(seven.topBarHeight, 0) << "without Skip the top bar takes no room";

    // This view never appears: layOut() needs only the flow's step, here 0.
    CountedView first(std::nullopt, false);
    const OnboardingView::Layout zero = first.view.layOut();
    EXPECT_FALSE(zero.skip.isEmpty());
    EXPECT_TRUE(zero.back.isEmpty());
    EXPECT_GT(zero.topBarHeight, 0);
    EXPECT_EQ(zero.skip.right(), OnboardingView::kWidth) << "Skip sits at the top right";
    EXPECT_EQ(zero.primary.right(), OnboardingView::kWidth - 40);
    EXPECT_EQ(zero.primary.bottom(), OnboardingView::kHeight - 30);
    EXPECT_EQ(zero.dots[4].bottom() + 18, zero.primary.top());
    // The page has to fit between the top bar and the dots, touching them at most.
    EXPECT_GE(zero.pageTop, zero.topBarHeight);
    EXPECT_LE(zero.pageTop + zero.pageHeight, zero.dots[0].top());
}

// Shown in its window, the view animates; hidden, nothing keeps running, the endless swing of the
// closing page included.
TEST(OnboardingView, AnimationsRunOnScreenAndStopWhenTheWindowHides) {
    CountedView* counted = new CountedView(std::nullopt, false);
    LaunchWindow window(&counted->view, QSize(OnboardingView::kWidth, OnboardingView::kHeight),
                        {QStringLiteral("test"), QString(), true});
    window.present();
    // Becoming visible may take some turns of the event loop, and the read count and animations
    // depend on it.
    ASSERT_TRUE(waitFor([&] { return counted->view.isVisible(); }));
    EXPECT_EQ(counted->reads, 1);
    EXPECT_TRUE(counted->view.isAnimating()) << "the welcome battery fills";
    for (int i = 0; i < 4; ++i) counted->view.advance();
    EXPECT_TRUE(counted->view.isSwinging()) << "the swipe tip swings on the closing page";
    // Back leaves the closing page and the next advance returns to it, so the swing is seen to
    // stop and to start again.
    counted->view.goBack();
    EXPECT_FALSE(counted->view.isSwinging()) << "and stops when the page leaves";
    counted->view.advance();
    ASSERT_TRUE(counted->view.isSwinging());
    // Dismissed while still on the closing page. The view keeps its step, so presenting it again
    // resumes the swing without another advance.
    window.dismiss();
    EXPECT_FALSE(counted->view.isAnimating());
    EXPECT_FALSE(counted->view.isSwinging());
    window.present();
    ASSERT_TRUE(waitFor([&] { return counted->view.isVisible(); }));
    EXPECT_EQ(counted->reads, 2) << "each appearance reads the battery once";
    EXPECT_TRUE(counted->view.isSwinging());
    window.dismiss();
    // The view is a member of CountedView, not an allocation of its own. Detaching it keeps the
    // window from deleting it as a child, and deleting counted then destroys it exactly once.
    counted->view.setParent(nullptr);
    delete counted;
}

TEST(OnboardingView, WithoutAReadingTheBatteryPageSaysThereIsNoBattery) {
    ScopedLocale english(kEnglish);
    CountedView counted(1, true, std::nullopt);
    counted.view.appear();
    EXPECT_FALSE(counted.view.snapshot().has_value());
    OnboardingPages::Scene scene;
    // The scene is built by hand so that the layout can be checked apart from the picture. An
    // empty reading leaves no stats, but the verdict area still has height.
    scene.figures = OnboardingFigures::of(std::nullopt, true);
    const OnboardingPages::BatteryLayout layout = OnboardingPages::batteryLayout(600, 0, scene);
    EXPECT_TRUE(layout.stats.isEmpty()) << "no figures at all, not figures of 0";
    EXPECT_GT(layout.verdict.height(), 0) << "the panel's sentence about a computer on AC power";
    const QImage image = renderToImage(&counted.view, 2);
    // The view measures 760 by 560 and is rendered at scale 2.
    ASSERT_EQ(image.size(), QSize(1520, 1120));
    expectMatchesApproved(image, "windows/onboarding-no-battery@2x");
}

TEST(OnboardingView, ABatteryThatReportsNoFiguresShowsDashes) {
    ScopedLocale english(kEnglish);
    // A reading exists here, unlike in the test above, but a design capacity of 0 leaves no health
    // to compute and the cycle count is empty. The temperature of 30.4 is kept.
    BatterySnapshot unreadable = demoReading();
    unreadable.designCapacitymAh = 0;
    unreadable.cycleCount.reset();
    CountedView counted(1, true, unreadable);
    counted.view.appear();
    const QImage image = renderToImage(&counted.view, 2);
    ASSERT_EQ(image.size(), QSize(1520, 1120));
    expectMatchesApproved(image, "windows/onboarding-unknown-figures@2x");
}

// The parameter is the forced step and also picks the approved image. With the figures already
// revealed, no animation can be caught halfway in the picture.
class OnboardingRender : public ::testing::TestWithParam<int> {};

TEST_P(OnboardingRender, EachBeatAtTwiceTheScale) {
    ScopedLocale english(kEnglish);
    CountedView counted(GetParam(), true);
    counted.view.appear();
    const QImage image = renderToImage(&counted.view, 2);
    ASSERT_EQ(image.size(), QSize(1520, 1120));
    expectMatchesApproved(image, QString("windows/onboarding-%1@2x").arg(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Beats, OnboardingRender, ::testing::Values(0, 1, 2, 3, 4));

}  // namespace
