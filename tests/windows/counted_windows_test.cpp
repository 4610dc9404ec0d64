// The launch windows count themselves: opening one raises the open-window count, and only the
// window going lowers it again, whatever closes it and however often.
#include "deferred_deletes.h"
#include "ui/window_count.h"
#include "windows/launch_window.h"
#include "windows/onboarding_controller.h"
#include "windows/star_prompt_controller.h"
#include "windows/whats_new_controller.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

// One controller behind the three actions the test takes.
struct Launch {
    const char* name;
    std::function<void()> show;
    std::function<void()> close;  // the controller's own close action
    std::function<LaunchWindow*()> window;
};

Defaults scratch() {
    return Defaults::suite("test.counted." + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

TEST(CountedWindows, OnlyAWindowGoingLowersTheCount) {
    Defaults defaults = scratch();
    StarPromptController star(defaults);
    star.currentVersion = [] { return QStringLiteral("1.1.0"); };
    OnboardingController onboarding(defaults);
    WhatsNewController whatsNew({[] { return QStringLiteral("0.3.2"); }, [] { return true; }, {}, {}, {}, {}, {}},
                                defaults);
    const Launch launches[] = {
        {"star prompt", [&] { star.show(); }, [&] { star.close(); }, [&] { return star.window(); }},
        {"onboarding", [&] { onboarding.show(); }, [&] { onboarding.closedWithoutFinishing(); },
         [&] { return onboarding.window(); }},
        {"onboarding finished", [&] { onboarding.show(); }, [&] { onboarding.finish(); },
         [&] { return onboarding.window(); }},
        {"what's new", [&] { whatsNew.show(); }, [&] { whatsNew.close(); }, [&] { return whatsNew.window(); }},
    };
    for (const Launch& l : launches) {
        SCOPED_TRACE(l.name);
        WindowCount::Guard other;  // another window stays open throughout
        ASSERT_EQ(WindowCount::openWindowCount(), 1);
        l.close();
        flushDeferredDeletes();
        EXPECT_EQ(WindowCount::openWindowCount(), 1) << "a close with no window";

        l.show();
        ASSERT_NE(l.window(), nullptr);
        EXPECT_EQ(WindowCount::openWindowCount(), 2);
        l.close();
        flushDeferredDeletes();
        EXPECT_EQ(WindowCount::openWindowCount(), 1);
        l.close();
        flushDeferredDeletes();
        EXPECT_EQ(WindowCount::openWindowCount(), 1) << "a second close";

        // The window manager's close, then the controller's own on top of it.
        l.show();
        ASSERT_NE(l.window(), nullptr);
        EXPECT_TRUE(l.window()->close());
        l.close();
        flushDeferredDeletes();
        EXPECT_EQ(WindowCount::openWindowCount(), 1) << "the window manager's close";
    }
    EXPECT_EQ(WindowCount::openWindowCount(), 0);

    {
        StarPromptController leaving(defaults);
        leaving.show();
        EXPECT_EQ(WindowCount::openWindowCount(), 1);
    }
    EXPECT_EQ(WindowCount::openWindowCount(), 0) << "a controller going takes its open window along";
    defaults.removePersistentDomain();
}

}  // namespace
