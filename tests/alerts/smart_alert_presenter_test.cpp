/*
 * Drives the alert presenter through scripted sequences of cards, pills, hovers and dismissals,
 * and checks which face is showing, what was announced and how many dismissals were reported. Most
 * tests hand the presenter a manual clock, so a linger or a hover delay passes only when a script
 * advances it. The window test uses a presenter without that clock and waits on the event loop
 * instead. The walkthrough tests need two time sources: a scheduler that releases the steps, and
 * the presenter's clock that ends the lingers.
 */
#include "alerts/smart_alert_presenter.h"
#include "alerts/smart_alert_samples.h"
#include "alerts/sticky_walkthrough.h"
#include "event_wait.h"
#include "platform/manual_scheduler.h"
#include "platform/platform.h"
#include "platform/screen_provider.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

namespace {

using Face = SmartAlertPresenter::Face;
using Tone = StickyAlert::Tone;
using Clock = SmartAlertPresenter::ManualClock;

TEST(IslandClock, RunsTiesInSchedulingOrderTheTargetItselfAndEndsAtTheTarget) {
    Clock clock;
    QStringList ran;
    clock.schedule(1.0, [&] { ran << "first"; });
    clock.schedule(1.0, [&] { ran << "second"; });
    clock.schedule(2.0, [&] { ran << "at the end"; });
    // This takes id 4 and has the earliest due time, so if cancelling failed, "cancelled" would be
    // the first entry in `ran`.
    const int cancelled = clock.schedule(0.5, [&] { ran << "cancelled"; });
    clock.cancel(cancelled);
    clock.advance(2.0);
    EXPECT_EQ(ran, QStringList({"first", "second", "at the end"}));
    EXPECT_EQ(clock.now(), 2.0);

    // Work scheduled by work takes part in the same advance; `now` ends at the target even when
    // the last item was due earlier.
    clock.schedule(0.1, [&] { clock.schedule(0.1, [&] { ran << "nested"; }); });
    // The outer item is due at 2.1 and the nested one at 2.2, both before the new target of 7.
    clock.advance(5);
    EXPECT_EQ(ran.last(), "nested");
    EXPECT_EQ(clock.now(), 7.0);
    // Four items were scheduled before the first advance and two by the nested pair, so this is
    // the seventh. The cancelled item keeps its number, and ids are not reused.
    EXPECT_EQ(clock.schedule(1, [] {}), 7) << "ids count every item scheduled, from 1";
}

// Builds the pill from its tone and numbers alone, so two calls with the same arguments give equal
// values; the case that sends an equal pill again relies on this. Without minutes the title reads
// "About 0m left" while the minutes field stays empty.
StickyAlert pill(Tone tone, qint64 percent, std::optional<qint64> minutes = std::nullopt) {
    return {tone, percent,      minutes,     QString("About %1m left").arg(minutes.value_or(0)),
            "d",  std::nullopt, std::nullopt};
}

// The "heat" sample stands for any card that is not sticky, which is what showsCard(false) looks
// for.
SmartAlert plain() {
    return SmartAlertSamples::sample("heat");
}

// A presenter on its own clock, counting the dismissals it reports.
struct Island {
    Island() {
        presenter.onStickyDismissed = [this] { ++dismissals; };
    }
    // Shows `shown`'s sticky card, then the pill once the card's linger is over.
    void showPill(const StickyAlert& shown) {
        // The card has to go first. It is then already on screen when the pill arrives, so the
        // pill waits behind it; a pill sent to an empty island shows at once and skips the card.
        presenter.present(shown.card());
        presenter.updateSticky(shown);
        // Work due exactly at the target runs, so advancing by the linger itself is enough to
        // bring up the pill.
        clock.advance(SmartAlertPresenter::kLingerSeconds);
    }
    bool showsCard(bool sticky) const {
        // The cast lets this const helper call stage(), and it only reads the result. The card is
        // optional, so it is tested before its sticky flag is read.
        const auto& card = const_cast<SmartAlertPresenter&>(presenter).stage().card();
        return presenter.face() == Face::card && card && card->sticky == sticky;
    }

    // Declared before the presenter because members are built in order and destroyed in reverse:
    // the presenter receives a finished clock and is gone before that clock is.
    Clock clock;
    SmartAlertPresenter presenter{&clock};
    int dismissals = 0;
};

// Each row has a script that acts on the island and a check of the state it ends in. Expectations
// inside a script cover the moments in between, which the final check cannot see.
TEST(IslandPresenter, Choreography) {
    struct Case {
        const char* name;
        std::function<void(Island&)> script;
        std::function<bool(Island&)> expected;
    };
    const Case cases[] = {
        {"a plain card shows at once and hides after exactly its linger",
         [](Island& i) {
             i.presenter.present(plain());
             // Stopping just short of the 4.5 second linger shows that the card does not leave
             // early; the next 0.01 brings the clock to the end.
             i.clock.advance(4.49);
             EXPECT_TRUE(i.showsCard(false));
             i.clock.advance(0.01);
         },
         [](Island& i) { return i.presenter.face() == Face::hidden; }},
        {"a new pill value changes the pill in place",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             i.presenter.updateSticky(pill(Tone::low, 17, 20));
         },
         [](Island& i) {
             return i.presenter.face() == Face::pill && i.presenter.stage().sticky()->percent == 17;
         }},
        {"an equal pill sent again changes nothing",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             i.presenter.hoverChanged(true);
             i.presenter.updateSticky(pill(Tone::low, 18, 22));
             // The pointer arrived before the equal pill did. The card opening after 0.35 shows
             // that the repeated value did not cancel the expansion already under way.
             i.clock.advance(0.35);
         },
         [](Island& i) { return i.presenter.face() == Face::card && i.presenter.stage().showsClose(); }},
        {"charging over a sticky card shows green at once, then the queued plain card",
         [](Island& i) {
             i.presenter.present(pill(Tone::low, 18, 22).card());
             i.presenter.updateSticky(pill(Tone::low, 18, 22));
             // The sticky card holds the screen, so this one is queued. It must survive the change
             // to charging below and appear once the green pill is done.
             i.presenter.present(plain());
             i.presenter.updateSticky(pill(Tone::charging, 18));
             EXPECT_EQ(i.presenter.face(), Face::pill);
             EXPECT_EQ(i.presenter.lastAnnouncement(), pill(Tone::charging, 18).announcement());
             // The green pill stays for 1.8 seconds, after which the queued card takes its place.
             i.clock.advance(1.8);
         },
         [](Island& i) { return i.showsCard(false) && i.dismissals == 0; }},
        {"green confirmation ends hidden, without telling the engine",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             i.presenter.updateSticky(pill(Tone::charging, 18));
             i.clock.advance(1.8);
         },
         [](Island& i) {
             return i.presenter.face() == Face::hidden && !i.presenter.liveSticky() && i.dismissals == 0;
         }},
        {"charging while a plain card is on screen waits for it, then confirms",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             i.presenter.present(plain());
             i.presenter.updateSticky(pill(Tone::charging, 18));
             EXPECT_TRUE(i.showsCard(false));
             // The plain card gets its whole linger first. The 1.8 seconds of the green pill start
             // only when that card leaves, so the script takes 6.3 seconds after the pill first
             // shows.
             i.clock.advance(4.5);
             EXPECT_EQ(i.presenter.face(), Face::pill);
             EXPECT_EQ(i.presenter.stage().sticky()->tone, Tone::charging);
             i.clock.advance(1.8);
         },
         [](Island& i) { return i.presenter.face() == Face::hidden && i.dismissals == 0; }},
        {"dismissing the pill hides it and tells the engine once",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             i.presenter.dismiss();
         },
         [](Island& i) { return i.presenter.face() == Face::hidden && i.dismissals == 1; }},
        {"dismissing the green pill does not tell the engine",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             i.presenter.updateSticky(pill(Tone::charging, 18));
             i.presenter.dismiss();
         },
         [](Island& i) { return i.presenter.face() == Face::hidden && i.dismissals == 0; }},
        {"dismissing a plain card over the pill returns to the pill at once",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             i.presenter.present(plain());
             // The clock is not advanced after this, so the pill has to be back by the time
             // dismiss() returns.
             i.presenter.dismiss();
         },
         [](Island& i) { return i.presenter.face() == Face::pill && i.dismissals == 0; }},
        {"a card expanded by hover collapses half a second after the pointer leaves",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             i.presenter.hoverChanged(true);
             i.clock.advance(0.35);
             EXPECT_TRUE(i.showsCard(true));
             i.presenter.hoverChanged(false);
             // The collapse is due 0.5 after the pointer leaves, so the card must still be there
             // at 0.49.
             i.clock.advance(0.49);
             EXPECT_EQ(i.presenter.face(), Face::card);
             i.clock.advance(0.01);
         },
         [](Island& i) { return i.presenter.face() == Face::pill && !i.presenter.stage().showsClose(); }},
        {"dismissing a card expanded by hover counts as closing the pill",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             i.presenter.hoverChanged(true);
             i.clock.advance(0.35);
             // The card on screen here was opened from the pill and not presented on its own, so
             // dismissing it ends the pill too and reports one dismissal. Dismissing a plain card
             // over the pill reports none.
             i.presenter.dismiss();
         },
         [](Island& i) { return i.presenter.face() == Face::hidden && i.dismissals == 1; }},
        {"the green pill does not expand under the pointer",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             i.presenter.updateSticky(pill(Tone::charging, 18));
             i.presenter.hoverChanged(true);
             // One second is well past the 0.35 that opens a low pill, so the face would have
             // changed by now if hovering applied to the green one.
             i.clock.advance(1);
         },
         [](Island& i) { return i.presenter.face() == Face::pill && !i.presenter.stage().showsClose(); }},
        {"a card under the pointer stays, and leaves at the next linger end after it",
         [](Island& i) {
             i.presenter.present(plain());
             i.presenter.hoverChanged(true);
             // This passes several linger ends, at 4.5, 9, 13.5 and 18, and the pointer holds the
             // card through all of them.
             i.clock.advance(20);
             EXPECT_EQ(i.presenter.face(), Face::card);
             i.presenter.hoverChanged(false);
             // A full linger counted from the moment the pointer leaves is enough to reach the
             // next end, wherever in the cycle that moment fell.
             i.clock.advance(4.5);
         },
         [](Island& i) { return i.presenter.face() == Face::hidden; }},
        {"a pill with nothing on screen shows at once, unannounced",
         [](Island& i) { i.presenter.updateSticky(pill(Tone::low, 18, 22)); },
         [](Island& i) { return i.presenter.face() == Face::pill && !i.presenter.lastAnnouncement(); }},
        {"the pill ending hides the island without telling the engine",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             i.presenter.updateSticky(std::nullopt);
         },
         [](Island& i) { return i.presenter.face() == Face::hidden && i.dismissals == 0; }},
        {"the pill ending under a plain card lets the card finish",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             i.presenter.present(plain());
             i.presenter.updateSticky(std::nullopt);
             EXPECT_TRUE(i.showsCard(false));
             i.clock.advance(4.5);
         },
         [](Island& i) { return i.presenter.face() == Face::hidden; }},
        {"charging for a pill never shown is dropped",
         [](Island& i) { i.presenter.updateSticky(pill(Tone::charging, 4)); },
         [](Island& i) { return i.presenter.face() == Face::hidden && !i.presenter.liveSticky(); }},
        {"a sticky card replaces queued sticky cards and goes first",
         [](Island& i) {
             i.presenter.present(plain());
             i.presenter.present(SmartAlertSamples::sample("charge"));
             i.presenter.present(pill(Tone::low, 18, 22).card());
             // The plain card is on screen with "charge" and the low card queued. This one removes
             // the low card and moves ahead of "charge", so the order left is plain, critical,
             // charge, each for 4.5 seconds. No pill follows the critical card because
             // updateSticky() is never called here.
             i.presenter.present(pill(Tone::critical, 4, 5).card());
             i.clock.advance(4.5);
             EXPECT_TRUE(i.showsCard(true));
             EXPECT_EQ(i.presenter.stage().card()->kind, AlertKind::critical);
             i.clock.advance(4.5);
             EXPECT_EQ(i.presenter.stage().card()->kind, AlertKind::chargeProtect);
             i.clock.advance(4.5);
         },
         [](Island& i) { return i.presenter.face() == Face::hidden; }},
        {"a critical card while a low pill is live is announced as critical",
         [](Island& i) {
             i.showPill(pill(Tone::low, 18, 22));
             // Only the card is presented and the live pill stays low, so the announcement has to
             // come from the card and not from the pill.
             i.presenter.present(pill(Tone::critical, 4).card());
         },
         [](Island& i) { return i.presenter.lastAnnouncement()->startsWith("Battery critical: 4%"); }},
    };
    // A new island for each row keeps the clock, the queue and the dismissal count from leaking
    // into the next. The trace puts the row's name on failures raised inside its script.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Island island;
        c.script(island);
        EXPECT_TRUE(c.expected(island))
            << c.name << ": face " << islandFaceName(island.presenter.face()).toStdString();
    }
}

TEST(IslandPresenter, WorkPendingOnTheClockDoesNothingOnceThePresenterIsGone) {
    Clock clock;
    {
        SmartAlertPresenter presenter(&clock);
        presenter.present(plain());
    }
    // The presenter is destroyed but its linger item stays on the clock. Advancing then runs that
    // item, which must not touch the destroyed presenter.
    EXPECT_TRUE(clock.hasPending());
    clock.advance(10);
    EXPECT_FALSE(clock.hasPending());
}

TEST(IslandGeometry, FromTheCutoutOrTheTopPanel) {
    struct Case {
        const char* name;
        ScreenInfo screen;
        SmartAlertPresenter::IslandGeometry expected;
    };
    const QRectF laptop(0, 0, 1512, 982);
    // The frame is 480 wide, centred on the screen and level with its top edge: (1512 - 480) / 2 =
    // 516, and on the left screen -1920 + 720 = -1200. With a top panel the inset is its height
    // plus 10, so 33 gives 43 and 28 gives 38; with neither panel nor cutout it is 34. The frame's
    // height is the inset plus 220 in each row.
    const Case cases[] = {
        {"cutout and top panel",
         {"1", laptop, QRectF(0, 33, 1512, 949), 32, {}},
         {QRectF(516, 0, 480, 263), 43}},
        {"hidden top panel, no cutout", {"1", laptop, laptop, 0, {}}, {QRectF(516, 0, 480, 254), 34}},
        {"a screen left of the primary",
         {"2", QRectF(-1920, -100, 1920, 1080), QRectF(-1920, -72, 1920, 1052), 0, {}},
         {QRectF(-1200, -100, 480, 258), 38}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmartAlertPresenter::islandGeometry(c.screen), c.expected) << c.name;
}

TEST(IslandGeometry, TheRememberedScreenThenThePrimaryThenTheFirst) {
    const ScreenInfo a{"a", QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100), 0, {}};
    const ScreenInfo b{"b", QRectF(100, 0, 100, 100), QRectF(100, 0, 100, 100), 0, {}};
    EXPECT_EQ(SmartAlertPresenter::notchScreen({a, b}, QString("b"), a), b);
    // The remembered name matches no screen, and the primary is passed as the second in the list,
    // so a result of `b` shows that the primary wins over list order.
    EXPECT_EQ(SmartAlertPresenter::notchScreen({a, b}, QString("gone"), b), b);
    EXPECT_EQ(SmartAlertPresenter::notchScreen({a, b}, std::nullopt, std::nullopt), a);
    // With no screens there is nothing to choose, even when a name is remembered, so callers must
    // handle an empty result.
    EXPECT_EQ(SmartAlertPresenter::notchScreen({}, QString("a"), std::nullopt), std::nullopt);
}

TEST(IslandPresenter, TheWindowExistsOnlyWhileTheIslandShows) {
    // No manual clock is passed, so delays here run in real time and the test has to let the event
    // loop turn.
    SmartAlertPresenter presenter;
    presenter.onStickyDismissed = [] {};
    EXPECT_EQ(presenter.window(), nullptr);
    presenter.updateSticky(pill(Tone::low, 18, 22));
    ASSERT_NE(presenter.window(), nullptr);
    // A QPointer becomes null when its object is destroyed, which lets the checks below tell a
    // window that was destroyed from one that is merely hidden.
    const QPointer<IslandWindow> window = presenter.window();
    const std::optional<ScreenInfo> screen = Platform::screenProvider().primary();
    ASSERT_TRUE(screen);
    const SmartAlertPresenter::IslandGeometry geometry = SmartAlertPresenter::islandGeometry(*screen);
    // The frame is in floating point and a window's geometry is in whole pixels, so the frame is
    // rounded outwards before the two are compared.
    EXPECT_EQ(window->geometry(), geometry.frame.toAlignedRect()) << "the top centre of the primary screen";
    EXPECT_EQ(window->width(), 480);
    EXPECT_EQ(presenter.stage().restInset(), geometry.restInset);
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->windowFlags().testFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint));
    presenter.updateSticky(pill(Tone::low, 17, 20));
    EXPECT_EQ(presenter.window(), window) << "reused while the island shows";

    presenter.dismiss();
    EXPECT_TRUE(window) << "kept while the island leaves";
    ASSERT_TRUE(waitFor([&] { return !window; })) << "the window was not destroyed after hiding";
    EXPECT_FALSE(presenter.stage().sticky());

    // A show within the teardown's delay keeps the window.
    presenter.updateSticky(pill(Tone::low, 16, 18));
    const QPointer<IslandWindow> second = presenter.window();
    presenter.dismiss();
    // This arrives before the teardown started by dismiss() has run. The wait below gives that
    // teardown time to come due, and `second` would turn null if it still went ahead.
    presenter.updateSticky(pill(Tone::low, 15, 16));
    runEventLoopFor(900);
    EXPECT_TRUE(second);
    EXPECT_EQ(presenter.window(), second);
}

TEST(StickyWalkthrough, HoldShowsOnlyTheFirstPillAndItStays) {
    const QList<StickyWalkthrough::Step> held = StickyWalkthrough::steps(true);
    ASSERT_EQ(held.size(), 1);

    ManualClock wall;
    ManualUptime uptime(0);
    // The scheduler decides when walkthrough steps are sent, while `clock` decides when the
    // presenter's cards leave. They move separately, so each has to be advanced by hand.
    ManualScheduler scheduler(wall, uptime);
    Clock clock;
    SmartAlertPresenter presenter(&clock);
    StickyWalkthrough::run(presenter, true, scheduler);
    scheduler.advance(0.79);
    EXPECT_EQ(presenter.face(), Face::hidden);
    scheduler.advance(0.01);
    EXPECT_EQ(presenter.face(), Face::card);
    // A minute is far more than the card's linger, so the card has become a pill, and with a
    // single step nothing later replaces it.
    clock.advance(60);
    EXPECT_EQ(presenter.face(), Face::pill);
    EXPECT_EQ(presenter.liveSticky()->percent, 18);
    EXPECT_EQ(presenter.liveSticky()->minutesLeft, 22);
}

TEST(StickyWalkthrough, TwoCardsAndSixPillsInOrder) {
    struct Expected {
        double offset;
        bool card;
        Tone tone;
        qint64 percent;
        std::optional<qint64> minutes;
    };
    const Expected expected[] = {
        {0.8, true, Tone::low, 18, 22},      {8.0, false, Tone::low, 17, 20},
        {10.0, false, Tone::low, 16, 18},    {12.5, true, Tone::critical, 5, 6},
        {20.0, false, Tone::critical, 4, 5}, {22.5, false, Tone::charging, 4, std::nullopt},
    };
    const QList<StickyWalkthrough::Step> steps = StickyWalkthrough::steps(false);
    // The loop indexes `expected` by step, so a different count has to stop the test here before
    // it reads past the array.
    ASSERT_EQ(steps.size(), std::size(expected));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const StickyWalkthrough::Step& step = steps.at(i);
        EXPECT_EQ(step.offsetSeconds, expected[i].offset) << i;
        EXPECT_EQ(step.showsCard, expected[i].card) << i;
        EXPECT_EQ(step.pill.tone, expected[i].tone) << i;
        EXPECT_EQ(step.pill.percent, expected[i].percent) << i;
        EXPECT_EQ(step.pill.minutesLeft, expected[i].minutes) << i;
    }
    EXPECT_EQ(steps.at(0).pill.title, "About 22m left");
    EXPECT_EQ(steps.at(3).pill.detail, "Your computer will sleep in about 6 minutes.");

    // The countdown changes the pill in place: no card drops between the two warnings.
    ManualClock wall;
    ManualUptime uptime(0);
    ManualScheduler scheduler(wall, uptime);
    Clock clock;
    SmartAlertPresenter presenter(&clock);
    StickyWalkthrough::run(presenter, false, scheduler);
    scheduler.advance(0.8);
    // The first step shows a card, and only the presenter's clock can end its linger. Without this
    // advance the card would still be up when the later steps arrive.
    clock.advance(4.5);
    ASSERT_EQ(presenter.face(), Face::pill);
    // advance() takes a span and not a point in time, so the offset already reached is subtracted:
    // 7.2 more brings the scheduler to 8.0. The run stops at 10.0, before the critical card due at
    // 12.5.
    scheduler.advance(8.0 - 0.8);
    EXPECT_EQ(presenter.face(), Face::pill);
    EXPECT_EQ(presenter.stage().sticky()->percent, 17);
    scheduler.advance(10.0 - 8.0);
    EXPECT_EQ(presenter.face(), Face::pill);
    EXPECT_EQ(presenter.stage().sticky()->percent, 16);
}

}  // namespace
