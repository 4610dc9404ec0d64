/*
 * Drives the release notes controller through opening and closing and checks what each path
 * stores, whom it asks and how large the window gets. The harness supplies version, opt-in flag
 * and screen height through lambdas, so changing a harness field between calls changes what the
 * controller sees next. Outcomes are read back from the settings, from a counter of star prompt
 * requests and from the count of open windows. A closed window is deleted later, so deferred
 * deletes are flushed before the count is compared with its starting value.
 */
#include "windows/whats_new_controller.h"
#include "deferred_deletes.h"
#include "ui/window_count.h"
#include "windows/whats_new_view.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QUuid>

#include <cmath>

namespace {

using WindowSize = WhatsNewController::WindowSize;

// The lambdas in the hooks hold this harness's address and read its fields when called. The
// controller is declared last so that it is destroyed first, while the fields and the settings it
// uses still exist.
struct Harness {
    QString version = "0.3.2";
    bool optedIn = true;
    int starPromptAsks = 0;
    // Height of the screen's usable area. An empty optional stands for having no screen, and then
    // the window's height is not capped.
    std::optional<double> visible = 900.0;
    // Each harness gets a settings suite of its own, so nothing stored by one test, or by a run at
    // the same time, reaches another.
    Defaults defaults =
        Defaults::suite("test.whatsnew." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::unique_ptr<WhatsNewController> controller;

    Harness() {
        // The hooks are filled by position, so a new hook in the struct must be matched here. The
        // fifth and the last are left empty.
        controller =
            std::make_unique<WhatsNewController>(WhatsNewController::Hooks{[this] { return version; },
                                                                           [this] { return optedIn; },
                                                                           [this] { return visible; },
                                                                           [this] { ++starPromptAsks; },
                                                                           {},
                                                                           [] { return true; },
                                                                           {}},
                                                 defaults);
    }
    // The close comes before the removal because closing writes the seen version. In the other
    // order that write would put the suite back after it was cleaned up.
    ~Harness() {
        if (controller->window()) controller->close();
        defaults.removePersistentDomain();
    }
    // An empty optional means that nothing was ever stored, which the tests keep apart from a
    // stored empty string.
    std::optional<QString> lastSeen() const { return defaults.text("lastWhatsNewVersion"); }
};

// Each of the four refusing rows breaks just one condition while the others hold, so a failure
// names the condition that was lost. A version never stored counts as new.
TEST(WhatsNewController, TheRuleNeedsOptInAVersionWithNotesAndANewVersion) {
    struct Case {
        const char* name;
        bool optedIn;
        QString version;
        bool hasNotes;
        std::optional<QString> lastSeen;
        bool due;
    };
    const Case cases[] = {
        {"update to a version with notes", true, "0.3.2", true, QString("0.3.1"), true},
        {"never seen any", true, "0.3.2", true, std::nullopt, true},
        {"already seen", true, "0.3.2", true, QString("0.3.2"), false},
        {"opted out", false, "0.3.2", true, QString("0.3.1"), false},
        {"no notes", true, "0.3.3", false, QString("0.3.1"), false},
        {"no version", true, "", true, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WhatsNewController::shouldShow(c.optedIn, c.version, c.hasNotes, c.lastSeen), c.due)
            << c.name;
}

// Being opted out marks the running version as seen, so opting in later does not bring up notes
// for a version already in use. Being opted in without notes leaves the old mark alone.
TEST(WhatsNewController, ShowIfNeededStoresTheVersionOnlyWhenOptedOut) {
    {
        Harness h;
        h.optedIn = false;
        h.defaults.setText("lastWhatsNewVersion", "0.3.1");
        EXPECT_FALSE(h.controller->showIfNeeded());
        EXPECT_EQ(h.lastSeen(), "0.3.2") << "opted out, every launch marks the running version seen";
        h.version = "";
        EXPECT_FALSE(h.controller->showIfNeeded());
        EXPECT_EQ(h.lastSeen(), "") << "even an empty version";
        EXPECT_EQ(h.controller->window(), nullptr);
    }
    {
        Harness h;
        // 0.3.3 has no notes. The mark stays at 0.3.1, and 0.3.5 then opens because it has notes
        // and differs from that mark.
        h.version = "0.3.3";
        h.defaults.setText("lastWhatsNewVersion", "0.3.1");
        EXPECT_FALSE(h.controller->showIfNeeded());
        EXPECT_EQ(h.lastSeen(), "0.3.1") << "opted in without notes, nothing is stored";
        h.version = "0.3.5";
        EXPECT_TRUE(h.controller->showIfNeeded()) << "the next version with notes opens";
        EXPECT_NE(h.controller->window(), nullptr);
    }
}

TEST(WhatsNewController, ShowOpensOneWindowAndCloseHandsOverToTheStarPrompt) {
    Harness h;
    h.defaults.setText("lastWhatsNewVersion", "0.3.1");
    // The count is compared as a difference, because other tests in the same process may have
    // changed it.
    const qint64 before = WindowCount::openWindowCount();
    ASSERT_TRUE(h.controller->showIfNeeded());
    QWidget* window = h.controller->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(WindowCount::openWindowCount(), before + 1);
    h.controller->show();
    EXPECT_EQ(h.controller->window(), window) << "a second show only fronts the window";
    EXPECT_EQ(WindowCount::openWindowCount(), before + 1);

    // The controller's own close stores the version, forgets the window and asks for the star
    // prompt. 0.3.2 has no star banner, so the prompt is still to be asked and its round stays
    // unset.
    h.controller->close();
    EXPECT_EQ(h.lastSeen(), "0.3.2");
    EXPECT_EQ(h.controller->window(), nullptr);
    EXPECT_EQ(h.starPromptAsks, 1);
    EXPECT_FALSE(h.defaults.integer("starPromptRound").has_value());
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), before);
    // The same controller stands in for the next launch: the stored 0.3.2 now equals the running
    // version.
    EXPECT_FALSE(h.controller->showIfNeeded()) << "the next launch shows nothing";
}

// 0.3.28 shows the star request inside the notes, so closing them records the round as 2 and does
// not call the prompt hook. Otherwise the user would be asked twice.
TEST(WhatsNewController, ClosingAStarBannerReleaseSettlesTheStarRequest) {
    Harness h;
    h.version = "0.3.28";
    h.controller->show();
    ASSERT_NE(h.controller->window(), nullptr);
    h.controller->close();
    EXPECT_EQ(h.defaults.integer("starPromptRound"), 2);
    EXPECT_EQ(h.starPromptAsks, 0);
}

TEST(WhatsNewController, TheProgramsOwnCloseOfTheWindowIsNeverRefused) {
    // The quit closes every window and stops at one that refuses; it is not the user's close.
    Harness h;
    const qint64 before = WindowCount::openWindowCount();
    h.controller->show();
    QWidget* window = h.controller->window();
    ASSERT_NE(window, nullptr);
    // This is the widget's close, which returns whether the close was accepted. It bypasses the
    // controller's close, so no version is stored and no prompt is asked.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    // The controller must drop its pointer by itself here, since the flush below deletes the
    // window.
    EXPECT_EQ(h.controller->window(), nullptr) << "forgotten";
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), before);
    EXPECT_FALSE(h.lastSeen().has_value());
    EXPECT_EQ(h.starPromptAsks, 0);
}

TEST(WhatsNewController, TheWindowManagersCloseIsTheNotesCloseActionOnce) {
    Harness h;
    const qint64 before = WindowCount::openWindowCount();
    h.controller->show();
    LaunchWindow* window = h.controller->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowRole(), "brightwell-whats-new");
    EXPECT_FALSE(window->hasCloseControl());
    // What the window reports for the window manager's close (the X11 tests close it for real).
    Q_EMIT window->closeRequested(true);
    // The second report finds the close action already done and must change nothing. Emitting on
    // the window is still valid, because its deletion waits for the flush.
    Q_EMIT window->closeRequested(true);
    EXPECT_EQ(h.lastSeen(), "0.3.2");
    EXPECT_EQ(h.starPromptAsks, 1);
    EXPECT_EQ(h.controller->window(), nullptr);
    EXPECT_FALSE(window->isVisible());
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), before) << "lowered once";
}

// Escape, wherever the keyboard's focus is in the notes, is their close action, as the window
// manager's close is.
TEST(WhatsNewController, EscapeIsTheNotesCloseAction) {
    Harness h;
    const qint64 before = WindowCount::openWindowCount();
    h.controller->show();
    LaunchWindow* window = h.controller->window();
    ASSERT_NE(window, nullptr);
    // No child may have the focus yet, and then the key goes to the content widget.
    QWidget* focused = window->focusWidget() ? window->focusWidget() : window->content();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the results can be checked at once.
    QCoreApplication::sendEvent(focused, &escape);
    EXPECT_EQ(h.lastSeen(), "0.3.2");
    EXPECT_EQ(h.starPromptAsks, 1);
    EXPECT_EQ(h.controller->window(), nullptr);
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), before);
}

// The caller owns a window from makeWindow and the controller does not track it, so closing it
// stores nothing and asks for nothing.
TEST(WhatsNewController, AWindowBuiltForInspectionClosesWithoutTheCloseAction) {
    Harness h;
    const auto release = WhatsNewRelease::lookup("0.3.2");
    std::unique_ptr<QWidget> window = h.controller->makeWindow(*release);
    // Only the width of 520 and a minimum height of 560 are fixed; a taller window passes, since
    // its height is compared with itself.
    EXPECT_EQ(window->size(), QSize(520, std::max(560, window->height())));
    window->close();
    EXPECT_FALSE(h.lastSeen().has_value());
    EXPECT_EQ(h.starPromptAsks, 0);
}

TEST(WhatsNewController, TheShowcaseWindowScrollsOnlyWhenCappedToTheScreen) {
    Harness h;
    h.version = "0.4.0";
    const auto release = WhatsNewRelease::lookup("0.4.0");
    // 2000 is more than the page needs, so the window takes the content's height rounded up to
    // whole pixels and nothing scrolls.
    h.visible = 2000.0;
    std::unique_ptr<QWidget> roomy = h.controller->makeWindow(*release);
    auto* content = roomy->findChild<WhatsNewView*>();
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(content->scrolls());
    EXPECT_EQ(roomy->size(), QSize(820, int(std::ceil(content->fittingSize().height()))));

    // The cap is the screen height less 40, so 500 gives 460, and the page has to scroll.
    h.visible = 500.0;
    std::unique_ptr<QWidget> capped = h.controller->makeWindow(*release);
    EXPECT_EQ(capped->size(), QSize(820, 460));
    EXPECT_TRUE(capped->findChild<WhatsNewView*>()->scrolls());
}

// A list takes its fitting height but at least 560, whatever the screen. A showcase is capped at
// the visible height less 40, and the cap is never below 400: 700 gives 660, while 300 would give
// 260 and is raised to 400. No screen, or a height of 0, means no cap. The flag in the size tells
// whether the content scrolls.
TEST(WhatsNewController, WindowSizes) {
    struct Case {
        const char* name;
        bool showcase;
        double fitting;
        std::optional<double> visible;
        WindowSize size;
    };
    const Case cases[] = {
        {"short list", false, 430, 700.0, {{520, 560}, false}},
        {"tall list", false, 700, 300.0, {{520, 700}, false}},
        {"capped showcase", true, 900, 700.0, {{820, 660}, true}},
        {"fitting showcase", true, 600, 700.0, {{820, 600}, false}},
        {"small screen", true, 900, 300.0, {{820, 400}, true}},
        {"laptop screen 768", true, 1000, 768.0, {{820, 728}, true}},
        {"screen 1080", true, 913, 1080.0, {{820, 913}, false}},
        {"no screen", true, 1300, std::nullopt, {{820, 1300}, false}},
        {"no height", true, 1300, 0.0, {{820, 1300}, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WhatsNewController::windowSize(c.showcase, c.fitting, c.visible), c.size) << c.name;
}

}  // namespace
