#include "windows/onboarding_controller.h"

#include "ui/window_count.h"
#include "windows/launch_window.h"
#include "windows/onboarding_view.h"

#include <gtest/gtest.h>

namespace {

struct Fixture {
    Defaults defaults;
    OnboardingController controller;

    Fixture() : defaults(fresh()), controller(defaults) {}
    ~Fixture() { defaults.removePersistentDomain(); }
    static Defaults fresh() {
        Defaults::removePersistentDomain("test.onboarding");
        return Defaults::suite("test.onboarding");
    }
};

TEST(OnboardingController, ShowBuildsOneWindowAndFinishRecordsIt) {
    ASSERT_EQ(WindowCount::openWindowCount(), 0);
    Fixture f;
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

    qobject_cast<OnboardingView*>(window->content())->skip();
    EXPECT_EQ(f.defaults.boolean(OnboardingController::kHasOnboardedKey), true);
    EXPECT_EQ(f.controller.window(), nullptr);
    EXPECT_EQ(WindowCount::openWindowCount(), 0);
    EXPECT_EQ(WindowCount::activationPolicy(), WindowCount::ActivationPolicy::Accessory);
}

TEST(OnboardingController, AClosedWindowIsForgottenButOnboardingIsNotDone) {
    ASSERT_EQ(WindowCount::openWindowCount(), 0);
    Fixture f;
    f.controller.show();
    QPointer<LaunchWindow> window = f.controller.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->close()) << "the window manager's close goes through the controller";
    EXPECT_EQ(f.controller.window(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(WindowCount::openWindowCount(), 0);
    EXPECT_FALSE(f.defaults.contains(OnboardingController::kHasOnboardedKey))
        << "onboarding returns next time";

    f.controller.show();
    ASSERT_NE(f.controller.window(), nullptr) << "a new window";
    EXPECT_EQ(WindowCount::openWindowCount(), 1);
    f.controller.closedWithoutFinishing();
    EXPECT_EQ(WindowCount::openWindowCount(), 0);
}

}  // namespace
