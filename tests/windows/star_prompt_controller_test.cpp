#include "windows/star_prompt_controller.h"

#include "deferred_deletes.h"
#include "ui/window_count.h"
#include "windows/launch_window.h"
#include "windows/star_prompt_view.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

constexpr double kNow = 1'800'000'000;
constexpr double kDay = 86400;

// A controller on a scratch suite with a fixed clock and version, opening nothing.
struct Fixture {
    Defaults defaults;
    ManualClock clock{Date::fromUnixSeconds(kNow)};
    StarPromptController controller;
    QList<QUrl> opened;

    explicit Fixture(const QString& suite) : defaults(fresh(suite)), controller(defaults, clock) {
        controller.currentVersion = [] { return QStringLiteral("1.1.0"); };
        controller.openURL = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
    }
    ~Fixture() { defaults.removePersistentDomain(); }

    static Defaults fresh(const QString& suite) {
        Defaults::removePersistentDomain(suite);
        return Defaults::suite(suite);
    }

    // The first launch after an update from 1.0.0, installed eight days ago.
    void updatedAfterAWeek() {
        defaults.setText(StarPromptController::kLastLaunchedVersionKey, "1.0.0");
        defaults.setReal(StarPromptController::kInstallDateKey, kNow - 8 * kDay);
    }
};

TEST(StarPromptController, RecordLaunchCapturesThePreviousVersionOnce) {
    Fixture f("test.star.capture");
    EXPECT_FALSE(f.controller.previousAtLaunch().has_value()) << "not captured yet";
    f.defaults.setText(StarPromptController::kLastWhatsNewVersionKey, "0.9.0");
    EXPECT_EQ(f.controller.previousLaunchedVersion(), QString("0.9.0")) << "the notes' version as a fallback";
    f.controller.recordLaunch();
    ASSERT_TRUE(f.controller.previousAtLaunch().has_value());
    EXPECT_EQ(*f.controller.previousAtLaunch(), QString("0.9.0"));
    EXPECT_EQ(f.defaults.text(StarPromptController::kLastLaunchedVersionKey), QString("1.1.0"));
    EXPECT_EQ(f.controller.previousLaunchedVersion(), QString("1.1.0"));

    f.controller.recordLaunch();
    EXPECT_EQ(*f.controller.previousAtLaunch(), QString("0.9.0")) << "still the version before this process";
    EXPECT_EQ(f.controller.inputs().previousVersion, QString("0.9.0"));

    Fixture first("test.star.first");
    first.controller.recordLaunch();
    ASSERT_TRUE(first.controller.previousAtLaunch().has_value()) << "captured, with none known";
    EXPECT_FALSE(first.controller.previousAtLaunch()->has_value());

    Fixture empty("test.star.empty");
    empty.controller.currentVersion = [] { return QString(); };
    empty.controller.recordLaunch();
    EXPECT_EQ(empty.defaults.text(StarPromptController::kLastLaunchedVersionKey), QString())
        << "stored even empty";
}

TEST(StarPromptController, ShowIfDueRecordsTheLaunchInEveryOutcome) {
    const struct {
        const char* name;
        std::function<void(Fixture&)> arrange;
        StarPromptVerdict verdict;
    } cases[] = {
        {"due", [](Fixture&) {}, StarPromptVerdict::due},
        {"opted out", [](Fixture& f) { f.controller.whatsNewOptIn = [] { return false; }; },
         StarPromptVerdict::optedOut},
        {"opted out in the settings",
         [](Fixture& f) { f.defaults.setBoolean(StarPromptController::kShowWhatsNewKey, false); },
         StarPromptVerdict::optedOut},
        {"starred", [](Fixture& f) { f.defaults.setBoolean(StarPromptController::kStarredKey, true); },
         StarPromptVerdict::starred},
        {"round 2", [](Fixture& f) { f.defaults.setInteger(StarPromptController::kRoundKey, 2); },
         StarPromptVerdict::roundTaken},
        {"round 1", [](Fixture& f) { f.defaults.setInteger(StarPromptController::kRoundKey, 1); },
         StarPromptVerdict::due},
        {"no version", [](Fixture& f) { f.controller.currentVersion = [] { return QString(); }; },
         StarPromptVerdict::noCurrentVersion},
        {"first update with the prompt",
         [](Fixture& f) {
             f.defaults.remove(StarPromptController::kLastLaunchedVersionKey);
             f.defaults.setText(StarPromptController::kLastWhatsNewVersionKey, "1.0.0");
         },
         StarPromptVerdict::due},
        {"never launched",
         [](Fixture& f) { f.defaults.remove(StarPromptController::kLastLaunchedVersionKey); },
         StarPromptVerdict::noPreviousVersion},
        {"same version",
         [](Fixture& f) { f.defaults.setText(StarPromptController::kLastLaunchedVersionKey, "1.1.0"); },
         StarPromptVerdict::sameVersion},
        {"no install date", [](Fixture& f) { f.defaults.remove(StarPromptController::kInstallDateKey); },
         StarPromptVerdict::noInstallDate},
        {"install date 0", [](Fixture& f) { f.defaults.setReal(StarPromptController::kInstallDateKey, 0); },
         StarPromptVerdict::noInstallDate},
        {"six days",
         [](Fixture& f) { f.defaults.setReal(StarPromptController::kInstallDateKey, kNow - 6 * kDay); },
         StarPromptVerdict::tooSoon},
        {"a week to the second",
         [](Fixture& f) { f.defaults.setReal(StarPromptController::kInstallDateKey, kNow - 604800); },
         StarPromptVerdict::due},
        {"a second short",
         [](Fixture& f) { f.defaults.setReal(StarPromptController::kInstallDateKey, kNow - 604799); },
         StarPromptVerdict::tooSoon},
    };
    for (const auto& c : cases) {
        Fixture f("test.star.rule");
        f.updatedAfterAWeek();
        c.arrange(f);
        EXPECT_EQ(f.controller.showIfDue(), c.verdict) << c.name;
        const bool due = c.verdict == StarPromptVerdict::due;
        EXPECT_EQ(f.controller.window() != nullptr, due) << c.name;
        EXPECT_EQ(f.defaults.text(StarPromptController::kLastLaunchedVersionKey),
                  f.controller.currentVersion())
            << c.name << ": the launch is recorded";
        EXPECT_EQ(f.defaults.integer(StarPromptController::kRoundKey).value_or(0) == 2,
                  due || c.verdict == StarPromptVerdict::roundTaken)
            << c.name;
        if (due) {
            EXPECT_EQ(f.controller.showIfDue(), StarPromptVerdict::roundTaken) << c.name << ": once only";
        }
        f.controller.close();
    }
}

TEST(StarPromptController, ShowWhileOpenFrontsTheOneWindow) {
    Fixture f("test.star.show");
    f.controller.show();
    LaunchWindow* window = f.controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(WindowCount::openWindowCount(), 1);
    EXPECT_EQ(f.defaults.integer(StarPromptController::kRoundKey), 2);
    f.defaults.setInteger(StarPromptController::kRoundKey, 0);
    f.controller.show();
    EXPECT_EQ(f.controller.window(), window) << "no second window";
    EXPECT_EQ(WindowCount::openWindowCount(), 1);
    EXPECT_EQ(f.defaults.integer(StarPromptController::kRoundKey), 0) << "the round stays as it is";

    f.controller.close();
    EXPECT_EQ(f.controller.window(), nullptr);
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), 0);
}

TEST(StarPromptController, TheWindowIs440WideWithTheTitleBandAboveItsContent) {
    Fixture f("test.star.window");
    std::unique_ptr<LaunchWindow> window(f.controller.makeWindow());
    auto* view = qobject_cast<StarPromptView*>(window->content());
    ASSERT_NE(view, nullptr);
    const double content = std::max(360.0, view->fittingHeight());
    EXPECT_EQ(window->width(), 440);
    EXPECT_EQ(window->height(), static_cast<int>(std::ceil(content + 28)));
    EXPECT_FALSE(window->hasCloseControl()) << "the prompt keeps no title-bar button";
    EXPECT_GE(view->layOut().icon.top(), 28 + 10) << "the rows start below the title band";
    EXPECT_EQ(window->windowRole(), "brightwell-star-prompt");
}

TEST(StarPromptController, StarStoresOpensTheRepositoryAndCloses) {
    Fixture f("test.star.star");
    f.controller.repository = RepositoryAddress::parse("https://code.example.org/ivo/kestrin");
    f.controller.show();
    ASSERT_NE(f.controller.window(), nullptr);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(f.controller.window()->content(), &enter);
    EXPECT_EQ(f.defaults.boolean(StarPromptController::kStarredKey), true);
    EXPECT_EQ(f.opened, QList<QUrl>{QUrl("https://code.example.org/ivo/kestrin")});
    EXPECT_EQ(f.controller.window(), nullptr);
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), 0);

    f.controller.openURL = [](const QUrl&) { return false; };
    f.defaults.remove(StarPromptController::kStarredKey);
    f.controller.show();
    f.controller.star();
    EXPECT_EQ(f.defaults.boolean(StarPromptController::kStarredKey), true)
        << "starred even when the page fails";
    EXPECT_EQ(f.controller.window(), nullptr);
}

TEST(StarPromptController, EscapeAndTheWindowManagersCloseAreNotNowOnce) {
    Fixture f("test.star.dismiss");
    WindowCount::Guard other;  // another window stays open
    f.controller.show();
    ASSERT_EQ(WindowCount::openWindowCount(), 2);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(f.controller.window()->content(), &escape);
    EXPECT_EQ(f.controller.window(), nullptr);
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), 1) << "one lower";
    EXPECT_FALSE(f.defaults.contains(StarPromptController::kStarredKey));
    EXPECT_TRUE(f.opened.isEmpty());

    f.controller.show();
    QPointer<LaunchWindow> window = f.controller.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->close()) << "the window manager's close";
    EXPECT_EQ(f.controller.window(), nullptr);
    EXPECT_FALSE(window->isVisible());
    flushDeferredDeletes();
    EXPECT_EQ(WindowCount::openWindowCount(), 1);
}

TEST(StarPromptController, TheInstallDateIsWrittenOnceAndReadOnlyWhenPositive) {
    Defaults defaults = Fixture::fresh("test.star.install");
    EXPECT_TRUE(StarPromptController::recordInstallDateIfAbsent(defaults, Date::fromUnixSeconds(kNow)));
    EXPECT_EQ(defaults.real(StarPromptController::kInstallDateKey), kNow);
    EXPECT_FALSE(
        StarPromptController::recordInstallDateIfAbsent(defaults, Date::fromUnixSeconds(kNow + kDay)));
    EXPECT_EQ(StarPromptController::installDate(defaults), kNow);
    defaults.setInteger(StarPromptController::kInstallDateKey, 1'700'000'000);
    EXPECT_EQ(StarPromptController::installDate(defaults), 1'700'000'000.0)
        << "a whole number written by hand";
    defaults.setReal(StarPromptController::kInstallDateKey, -5);
    EXPECT_EQ(StarPromptController::installDate(defaults), std::nullopt);
    defaults.setText(StarPromptController::kInstallDateKey, "yesterday");
    EXPECT_EQ(StarPromptController::installDate(defaults), std::nullopt);
    EXPECT_FALSE(StarPromptController::recordInstallDateIfAbsent(defaults, Date::fromUnixSeconds(kNow)))
        << "a value of another kind is left alone";
    defaults.removePersistentDomain();
}

}  // namespace
