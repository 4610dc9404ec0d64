/*
 * Runs the status item controller against a played status bar, a hand-driven scheduler and fed-in
 * battery readings, and checks what it draws, logs and opens. The fixture's fields are the inputs:
 * a test sets them, calls build(), which copies them into the controller's services and installs
 * it, then changes the fake item, the reading or the desktop's colour scheme. Draws asked for by
 * signals wait for the event loop, so such tests call turnMainLoop() before they look, while
 * timers move only when the scheduler is advanced. Plain rules such as lengths, rebuilding and the
 * redraw cap are tested without the fixture.
 */
#include "app/status_item_controller.h"
#include "app/redraw_cap.h"
#include "menubar/tray_icon.h"
#include "battery/monitor_test_support.h"
#include "panel/arrow_backdrop_view.h"
#include "panel/menu_panel_controller.h"
#include "panel/panel_window.h"
#include "platform/desktop_color_scheme.h"
#include "platform/panel_theme.h"
#include "platform/platform_version.h"
#include "power/keep_awake.h"
#include "settings/alert_settings.h"
#include "settings/menu_bar_settings.h"
#include "ui/view_appearance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QUuid>

#include <gtest/gtest.h>

#include <limits>

namespace {

// An item whose host the test plays: alive or not as told.
class FakeStatusItem final : public StatusItem {
public:
    bool alive = true;
    Absence why = Absence::noHost;
    bool removed = false;
    bool visible = true;
    // Counts calls of setPictures, not pictures: one call hands over a whole set.
    int images = 0;
    QList<QImage> squares;
    QString label;
    QString toolTipTitle;

    void setPictures(const QList<QImage>& pictures) override {
        ++images;
        squares = pictures;
    }
    void setLabel(const QString& text) override { label = text; }
    void setToolTip(const QString& title, const QString&) override { toolTipTitle = title; }
    void setVisible(bool on) override { visible = on; }
    bool isVisible() const override { return visible; }
    // Two ways to be lost: a test clears alive to play a host that dropped the item, while removed
    // records that the item was taken down through removeFromStatusBar().
    bool isAlive() const override { return alive && !removed; }
    void removeFromStatusBar() override { removed = true; }
    void verify() override {}
    QString protocolName() const override { return "fake"; }
    Absence absence() const override { return why; }
    std::optional<bool> groundIsDark() const override { return ground; }
    bool showsOnGround() const override { return onGround; }

    // An XEmbed tray's background, as the item reads it.
    bool onGround = false;
    // Empty until the background has been seen; then true for a dark ground and false for a light
    // one. Setting it does not announce it, so tests emit groundChanged themselves.
    std::optional<bool> ground;
};

class FakeStatusBar final : public StatusBar {
public:
    int made = 0;
    // Not owned: the caller of makeItem() holds the item. It points at the newest item, so after a
    // rebuild tests must go through it again instead of keeping an old reference.
    FakeStatusItem* current = nullptr;
    bool onGround = false;  // the items made sit in an XEmbed tray

    std::unique_ptr<StatusItem> makeItem(const QString& id, const QString&) override {
        EXPECT_EQ(id, "app.brightwell.statusitem");
        ++made;
        auto item = std::make_unique<FakeStatusItem>();
        // Set before the item is handed over, so the controller finds the right answer the first
        // time it asks.
        item->onGround = onGround;
        current = item.get();
        return item;
    }
};

// Plays one turn of the main loop: events posted so far are delivered first, then whatever is
// still waiting is processed.
void turnMainLoop() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class StatusItemTest : public ::testing::Test {
protected:
    MonitorHarness harness;
    // A suite name of its own for each test, since every TEST_F gets a new fixture; TearDown()
    // removes what was stored, so no setting passes from one test to the next.
    Defaults suite = Defaults::suite("test.statusitem." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    MenuBarSettings menuBar{suite};
    AlertSettings alerts{suite};
    KeepAwake keepAwake;
    FakeStatusBar bar;
    // No connection of this name is registered, so the object is not connected to a bus; the tests
    // hand it the portal's answers through takePortalValue().
    DesktopColorScheme scheme{QDBusConnection(QStringLiteral("no-bus"))};
    Appearance appearance = Appearance::Dark;
    bool fixedAppearance = true;  // false: the desktop's settings and the item's ground decide
    PanelTheme* panelTheme = nullptr;
    // Not owned, and null until the controller calls makePowerEvents; tests fire wakes through it.
    FakePowerEvents* wakes = nullptr;
    StatusHostTraits hostTraits;
    QStringList notices;
    std::function<void()> openSettings;
    std::function<void()> quit;
    std::function<std::unique_ptr<QWidget>()> rootView;
    // Declared after the settings, the bar and the harness it holds pointers to, so it is
    // destroyed before them.
    std::unique_ptr<StatusItemController> controller;

    // The root views the panel was given since recordRootViews, oldest first.
    QList<QPointer<QWidget>> roots;

    void TearDown() override { suite.removePersistentDomain(); }

    void recordRootViews() {
        // Call this before build(), which copies rootView. The list holds QPointers, so an entry
        // turns null when its widget is destroyed, and a test can tell a root view that is gone
        // from one that lives.
        roots.clear();
        rootView = [this] {
            auto root = std::make_unique<QWidget>();
            roots.append(root.get());
            return root;
        };
    }

    // Fields changed after this call do not reach the controller, except those read through a
    // pointer or a callback, such as bar and appearance. To use new switches, traits or callbacks
    // a test calls build() again.
    StatusItemController& build(StatusItemController::Switches switches = {}) {
        harness.build();
        StatusItemController::Services services;
        services.monitor = harness.monitor.get();
        services.menuBar = &menuBar;
        services.keepAwake = &keepAwake;
        services.alerts = &alerts;
        services.statusBar = &bar;
        services.clock = &harness.clock;
        services.scheduler = &harness.scheduler;
        // Left unset when fixedAppearance is false, so the controller has to work out light or
        // dark from the theme, the colour scheme and the item's ground. The callback reads the
        // field at each call, so a test can change appearance after build().
        if (fixedAppearance) services.appearance = [this] { return appearance; };
        services.panelTheme = panelTheme;
        services.colorScheme = &scheme;
        services.makePowerEvents = [this] {
            auto events = std::make_unique<FakePowerEvents>();
            wakes = events.get();
            return std::unique_ptr<PowerEvents>(std::move(events));
        };
        services.switches = switches;
        services.hostTraits = hostTraits;
        services.notice = [this](const QString& line) { notices.append(line); };
        services.openSettings = openSettings;
        services.quit = quit;
        services.rootView = rootView;
        controller = std::make_unique<StatusItemController>(services);
        controller->install();
        // Lets the first draw happen here, so tests can read the item straight away and count
        // later draws from a settled number.
        turnMainLoop();
        return *controller;
    }
};

}  // namespace

TEST(StatusItemRules, ItemLength) {
    struct Case {
        double imageWidth;
        double length;
    };
    for (const Case c :
         {Case{37.3, 48}, Case{10, 24}, Case{0, 24}, Case{14, 24}, Case{14.01, 25}, Case{60, 70}}) {
        EXPECT_EQ(StatusItemController::itemLength(c.imageWidth), c.length) << c.imageWidth;
    }
    // A new length is applied only when it differs by more than half a point; a difference of
    // exactly 0.5 is left alone.
    EXPECT_FALSE(StatusItemController::shouldApplyLength(48, 48.5));
    EXPECT_TRUE(StatusItemController::shouldApplyLength(48, 48.51));
}

TEST(StatusItemRules, ResyncAndRebuild) {
    // The percent shown comes first, the battery's second. A label that shows nothing is behind as
    // soon as there is a reading.
    EXPECT_TRUE(StatusItemController::needsResync(std::nullopt, 50));
    EXPECT_TRUE(StatusItemController::needsResync(49, 50));
    EXPECT_FALSE(StatusItemController::needsResync(50, 50));
    EXPECT_FALSE(StatusItemController::needsResync(std::nullopt, std::nullopt)) << "no reading yet";
    // The arguments are whether the item is alive, whether the check is forced and how many misses
    // came before. A lost item is rebuilt at once by a forced check, otherwise only after an
    // earlier miss.
    EXPECT_FALSE(StatusItemController::shouldRebuild(true, true, 5))
        << "a forced check never rebuilds a live item";
    EXPECT_TRUE(StatusItemController::shouldRebuild(false, true, 0));
    EXPECT_FALSE(StatusItemController::shouldRebuild(false, false, 0)) << "the first miss only counts";
    EXPECT_TRUE(StatusItemController::shouldRebuild(false, false, 1));
}

TEST(RedrawCap, TwentyFiveRequestsInHalfASecond) {
    // The requests come 0.02 s apart. Those at 0 to 0.38 s use up the 20 draws of the window, the
    // one at 0.40 s is put off for the remaining 0.6 s, and the last four are dropped because a
    // trailing draw is already waiting.
    RedrawCap cap;
    const Date start{780000000.0};
    int draws = 0, trailing = 0, dropped = 0, storms = 0;
    double trailingDelay = 0;
    for (int i = 0; i < 25; ++i) {
        const RedrawCap::Decision decision = cap.request(start.addingSeconds(i * 0.02));
        storms += decision.logStorm ? 1 : 0;
        switch (decision.verdict) {
            case RedrawCap::Verdict::Draw:
                ++draws;
                break;
            case RedrawCap::Verdict::ScheduleTrailing:
                ++trailing;
                trailingDelay = decision.trailingDelaySeconds;
                break;
            case RedrawCap::Verdict::Drop:
                ++dropped;
                break;
        }
    }
    EXPECT_EQ(draws, 20);
    EXPECT_EQ(trailing, 1);
    EXPECT_EQ(dropped, 4);
    EXPECT_NEAR(trailingDelay, 1.0 - 20 * 0.02, 1e-6) << "the trailing draw lands at the window's end";

    // Tells the cap that its waiting draw has run. The request at 1.0 s then opens a new window
    // and is the first of its 20 draws.
    cap.trailingFired();
    EXPECT_EQ(cap.request(start.addingSeconds(1.0)).verdict, RedrawCap::Verdict::Draw)
        << "the window restarts one second after it began";
    // The window opened at 1.0 s has 19 draws left, so 6 of these 25 are refused. That is a second
    // storm, and the count must still be 1.
    for (int i = 0; i < 25; ++i) storms += cap.request(start.addingSeconds(1.5)).logStorm ? 1 : 0;
    EXPECT_EQ(storms, 1) << "the storm is logged once in the run";
}

TEST(RedrawCap, AFixedWindowNotASlidingOne) {
    RedrawCap cap;
    const Date start{780000000.0};
    int draws = 0;
    const auto drawsAt = [&](double seconds, int requests) {
        for (int i = 0; i < requests; ++i)
            draws += cap.request(start.addingSeconds(seconds)).verdict == RedrawCap::Verdict::Draw ? 1 : 0;
    };
    drawsAt(0, 1);
    // Together with the one at 0 s this fills the first window late. A sliding window would still
    // see these 19 at 1.0 s and allow one more draw; the fixed one allows all 20.
    drawsAt(0.9, 19);
    drawsAt(1.0, 20);
    EXPECT_EQ(draws, 40) << "the window that began at 0 s ends at 1 s, however busy its last moment";
    // This refused request leaves a trailing draw waiting, which the flag checked at the end
    // shows; the one at 1.99 s falls into the same window, which ends at 2 s.
    drawsAt(1.95, 1);
    EXPECT_EQ(draws, 40) << "the window that began at 1 s is full";
    drawsAt(1.99, 1);
    EXPECT_TRUE(cap.trailingPending) << "one trailing draw waits; later refusals add none";
}

TEST_F(StatusItemTest, ThirtyChangesInOneTurnDrawOnce) {
    build();
    const qint64 before = controller->renders();
    // The first argument flips on every pass, so each call is a real change and the single draw
    // cannot come from equal values being skipped.
    for (int i = 0; i < 30; ++i) keepAwake.setPreviewState(i % 2 == 0, 0);
    EXPECT_EQ(controller->renders(), before) << "nothing is drawn inside the turn";
    turnMainLoop();
    EXPECT_EQ(controller->renders(), before + 1);
}

TEST_F(StatusItemTest, ACappedStormEndsWithOneTrailingDraw) {
    build();
    harness.scheduler.advance(2);  // a fresh window
    const qint64 before = controller->renders();
    // Calls the draw directly, without the wait for the end of the turn, so only the cap limits
    // it: 20 draws, one put off, four dropped.
    for (int i = 0; i < 25; ++i) controller->renderLabel();
    EXPECT_EQ(controller->renders(), before + 20);
    // One trailing draw at the window's end (beside the start's check that a host shows the item).
    const std::vector<double> delays = harness.scheduler.pendingDelays();
    // The clock stands still during the loop, so the requests fall at the very start of the window
    // and the delay is the full second. Comparing doubles for equality works for that reason.
    // Other timers may be pending, so only delays of 1.0 are counted.
    EXPECT_EQ(std::count(delays.begin(), delays.end(), 1.0), 1);
    harness.scheduler.advance(1.0);
    EXPECT_EQ(controller->renders(), before + 21) << "the trailing draw carries the final state";
}

TEST_F(StatusItemTest, DrawsTheLabelAndSizesTheItem) {
    build();
    FakeStatusItem& item = *bar.current;
    ASSERT_GT(item.images, 0);
    // 62 percent on battery is the reading the harness starts with; other tests here count on it
    // too.
    EXPECT_EQ(controller->drawnPercent(), 62);
    EXPECT_EQ(controller->drawnPower(), "on battery");
    EXPECT_EQ(item.accessibilityValue(), "62%");
    EXPECT_EQ(item.toolTipTitle, "Brightwell 62%") << "hosts that show only the title show the percent";
    const QImage label = item.image();
    // The image is measured in device pixels and the item's length in points, hence the division
    // by the pixel ratio.
    const double width = label.width() / label.devicePixelRatio();
    EXPECT_EQ(item.length(), StatusItemController::itemLength(width));
    EXPECT_GT(label.width(), label.height()) << "a gauge with its text is wider than tall";
    ASSERT_FALSE(item.squares.isEmpty());
    for (const QImage& square : item.squares) EXPECT_EQ(square.width(), square.height());
}

TEST_F(StatusItemTest, TheTextShowsInThePictureOrBesideItNeverBoth) {
    struct Case {
        const char* name;
        bool hostDrawsLabel;
        std::optional<bool> setting;
        QString label;
    };
    const Case cases[] = {
        {"host without labels", false, std::nullopt, ""},
        {"host that draws labels", true, std::nullopt, "62%"},
        {"setting keeps the text in the picture", true, false, ""},
        {"setting asks the host for the text", false, true, "62%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostTraits.drawsLabel = c.hostDrawsLabel;
        // A stored setting wins over the host's trait in both directions; without one the trait
        // decides. Removing the key keeps a value from an earlier case out of a case that needs
        // none.
        if (c.setting)
            suite.setBoolean(StatusItemController::kTextLabelKey, *c.setting);
        else
            suite.remove(StatusItemController::kTextLabelKey);
        build();
        FakeStatusItem& item = *bar.current;
        EXPECT_EQ(item.label, c.label);
        EXPECT_EQ(controller->hostDrawsLabel(), !c.label.isEmpty());
        MenuBarLabel model;
        model.snapshot = controller->labelSnapshot();
        model.settings = &menuBar;
        // Renders the expected set from the controller's own snapshot and settings. The second
        // argument puts the text into the picture, so a set drawn with the text beside a label
        // would not match.
        const QList<QImage> expected = TrayIcon{model, c.label.isEmpty()}.renderSet();
        ASSERT_EQ(item.squares.size(), expected.size());
        EXPECT_EQ(item.squares.first(), expected.first()) << "the picture carries the text only without a label";
        // Drops this case's controller before the next case changes the traits and the stored
        // setting.
        controller.reset();
    }
}

TEST_F(StatusItemTest, RescueWidthKeepsFourHundredPoints) {
    StatusItemController::Switches switches;
    // The switch fixes the length at 400, whatever the width of the picture.
    switches.rescueWidth = true;
    build(switches);
    EXPECT_EQ(bar.current->length(), 400);
}

TEST_F(StatusItemTest, WithoutAReadingADashAndNoPowerLogOnTheNextReading) {
    // Must come before build(), or the start would already have a reading and there would be no
    // dash to draw.
    harness.next.reset();
    build();
    FakeStatusItem& item = *bar.current;
    EXPECT_GT(item.images, 0) << "a dash is drawn";
    EXPECT_EQ(controller->drawnPercent(), std::nullopt);
    EXPECT_EQ(controller->drawnPower(), std::nullopt);
    EXPECT_TRUE(item.accessibilityValue().isEmpty());

    MenuBarLog log;
    harness.next = testReading(55);
    harness.monitor->refresh("other");
    turnMainLoop();
    EXPECT_EQ(controller->drawnPercent(), 55);
    EXPECT_EQ(MenuBarLog::lines().filter("menu bar shows 55%").size(), 1);
    // The percent is logged, but the power state is not: nothing was shown before, so there is no
    // change of state to report. The next test has an earlier state and does get its line.
    EXPECT_TRUE(MenuBarLog::lines().filter("menu bar shows on battery").isEmpty());
}

TEST_F(StatusItemTest, PowerStateChangesAreLogged) {
    build();
    MenuBarLog log;
    harness.next = testReading(62, true, true);
    harness.monitor->refresh("other");
    turnMainLoop();
    EXPECT_EQ(MenuBarLog::lines().filter("menu bar shows charging").size(), 1);
}

TEST_F(StatusItemTest, AnAppearanceChangeRedrawsOnce) {
    build();
    const qint64 before = controller->renders();
    // This draws within the call, which is why no turn of the loop comes before the counts are
    // read. The second call after the switch finds the new look already drawn.
    controller->redrawIfAppearanceChanged();
    EXPECT_EQ(controller->renders(), before) << "the same appearance draws nothing";
    appearance = Appearance::Light;
    controller->redrawIfAppearanceChanged();
    controller->redrawIfAppearanceChanged();
    EXPECT_EQ(controller->renders(), before + 1);
    EXPECT_EQ(controller->drawnDark(), false);
}

// The panel opens in the desktop's light or dark and follows each switch while it shows: on the
// classic path (a root view per opening) and on the stable one (one root view, built at the start,
// before the portal answers).
TEST_F(StatusItemTest, ThePanelFollowsTheDesktopsLightOrDark) {
    for (int major : {PlatformVersion::kLinuxMajor, MenuPanelController::kStableMajor}) {
        SCOPED_TRACE(major);
        ScopedPlatformVersion version(major);
        recordRootViews();
        // The portal's values are 0 for no preference, 1 for dark and 2 for light. Starting from 0
        // makes the stable path build its root view light, so the check for dark proves that the
        // view is updated. It also undoes the dark value left by the round before.
        scheme.takePortalValue(0U);
        build();
        scheme.takePortalValue(1U);
        controller->openPanel();
        turnMainLoop();
        ASSERT_FALSE(roots.isEmpty());
        // The newest root is the one on show: on the classic path it was made by this opening, on
        // the stable one by build().
        const QPointer<QWidget> shown = roots.last();
        ASSERT_FALSE(shown.isNull());
        // The root and the backdrop the window draws behind it.
        const auto* backdrop = controller->panelController().panel()->findChild<ArrowBackdropView*>();
        ASSERT_NE(backdrop, nullptr);
        // Reads the root and the backdrop together at each call, so a switch that reaches only one
        // of them fails the comparison.
        const auto looks = [&] { return std::pair(ViewAppearance::of(shown), ViewAppearance::of(backdrop)); };
        EXPECT_EQ(looks(), std::pair(Appearance::Dark, Appearance::Dark));
        scheme.takePortalValue(2U);
        EXPECT_EQ(looks(), std::pair(Appearance::Light, Appearance::Light)) << "switched while it shows";
        scheme.takePortalValue(0U);
        EXPECT_EQ(looks(), std::pair(Appearance::Light, Appearance::Light)) << "no preference is light";
        scheme.takePortalValue(1U);
        EXPECT_EQ(looks(), std::pair(Appearance::Dark, Appearance::Dark));
        // Takes the controller down while the version override of this round still holds.
        controller.reset();
        turnMainLoop();
    }
}

// The classic panel's window is kept between openings: each opening's new content takes the look
// the desktop has then, also after a switch while the panel was closed, and follows the next one.
TEST_F(StatusItemTest, APanelOpenedAgainTakesTheLookOfTheMoment) {
    ScopedPlatformVersion version(PlatformVersion::kLinuxMajor);
    recordRootViews();
    scheme.takePortalValue(1U);
    build();
    controller->openPanel();
    turnMainLoop();
    const QPointer<PanelWindow> window = controller->panelController().panel();
    ASSERT_FALSE(window.isNull());
    controller->panelController().close();
    turnMainLoop();
    scheme.takePortalValue(2U);  // switched while closed
    controller->openPanel();
    turnMainLoop();
    // The window must be the one from the first opening, while the two roots counted next show
    // that its content was built anew.
    ASSERT_EQ(controller->panelController().panel(), window.data());
    ASSERT_EQ(roots.size(), 2);
    EXPECT_TRUE(roots.first().isNull()) << "the last opening's root view outlived it";
    const QPointer<QWidget> shown = roots.last();
    const auto* backdrop = window->findChild<ArrowBackdropView*>();
    ASSERT_NE(backdrop, nullptr);
    const auto looks = [&] { return std::pair(ViewAppearance::of(shown), ViewAppearance::of(backdrop)); };
    // No switch came since the opening, so the light look can only have been taken when the panel
    // opened.
    EXPECT_EQ(looks(), std::pair(Appearance::Light, Appearance::Light));
    scheme.takePortalValue(1U);
    EXPECT_EQ(looks(), std::pair(Appearance::Dark, Appearance::Dark));
}

// An XEmbed tray where no setting tells light from dark: until the tray's background is seen the
// pictures read on either ground; then they are drawn for it, and a desktop setting still wins.
TEST_F(StatusItemTest, AnXEmbedTrayWithoutSettingsIsDrawnForItsOwnBackground) {
    // An empty folder as the theme's configuration leaves it nothing to read a light or dark
    // setting from.
    QTemporaryDir noConfig;
    PanelTheme theme(PanelTheme::Desktop::Other, noConfig.path(), {});
    panelTheme = &theme;
    fixedAppearance = false;
    bar.onGround = true;
    build();
    FakeStatusItem& item = *bar.current;
    // Compares the item's pictures with a set rendered for the given look from the same snapshot
    // and settings. The last argument asks for pictures that read on either ground.
    const auto drawnAs = [&](Appearance look, bool groundUnknown) {
        MenuBarLabel model;
        model.snapshot = controller->labelSnapshot();
        model.settings = &menuBar;
        model.colorScheme = look;
        return item.squares == TrayIcon{model, true, groundUnknown}.renderSet();
    };
    EXPECT_TRUE(controller->groundUnknown());
    EXPECT_TRUE(drawnAs(Appearance::Dark, true));

    item.ground = false;
    // The fake does not emit by itself, and without the signal the controller would not learn of
    // the new ground.
    Q_EMIT item.groundChanged();
    turnMainLoop();
    EXPECT_FALSE(controller->groundUnknown());
    EXPECT_TRUE(drawnAs(Appearance::Light, false)) << "a light tray";
    item.ground = true;
    Q_EMIT item.groundChanged();
    turnMainLoop();
    EXPECT_TRUE(drawnAs(Appearance::Dark, false)) << "a dark tray";

    // 2 is light while the tray's ground is still dark, so the two sources disagree and the result
    // shows which one wins.
    scheme.takePortalValue(2U);
    turnMainLoop();
    EXPECT_TRUE(drawnAs(Appearance::Light, false)) << "the desktop's setting comes first";
}

TEST_F(StatusItemTest, TestIconLossMissesOnceThenRebuilds) {
    StatusItemController::Switches switches;
    switches.testIconLoss = true;
    switches.diagnostics = true;
    build(switches);
    // The health check is the last repeating timer set up. With diagnostics on it runs every 5 s,
    // so checks fall at 5, 10 and 15 s; without them it is 60 s.
    EXPECT_EQ(harness.scheduler.repeatingIntervals().back(), 5) << "the diagnostic health check";
    // The switch makes the controller take down its own item, which has happened by 8 s. The check
    // at 5 s still found it alive, so the one at 10 s is the first miss and the one at 15 s
    // rebuilds.
    harness.scheduler.advance(8);
    ASSERT_TRUE(bar.current->removed);
    EXPECT_EQ(bar.made, 1);
    harness.scheduler.advance(2);  // the check at 10 s
    EXPECT_EQ(controller->misses(), 1);
    EXPECT_EQ(bar.made, 1) << "the first miss does not rebuild";
    harness.scheduler.advance(5);
    EXPECT_EQ(bar.made, 2) << "the second one does";
    EXPECT_EQ(controller->misses(), 0);
    EXPECT_FALSE(bar.current->removed);
}

TEST_F(StatusItemTest, AWakeRebuildsALostItemAtOnceAndLeavesALiveOne) {
    build();
    // Set only if the controller asked for power events during build(); the calls below go through
    // this pointer.
    ASSERT_NE(wakes, nullptr);
    wakes->fireWake(PowerEvents::Wake::systemResumed);
    turnMainLoop();
    harness.scheduler.advance(1);
    EXPECT_EQ(bar.made, 1) << "a live item is left alone by a forced check";

    // The check after a wake is a forced one, so it rebuilds with no miss counted before, unlike
    // the regular health check.
    bar.current->alive = false;
    wakes->fireWake(PowerEvents::Wake::screenWoke);
    turnMainLoop();
    harness.scheduler.advance(0.9);
    EXPECT_EQ(bar.made, 1);
    harness.scheduler.advance(0.1);
    EXPECT_EQ(bar.made, 2) << "one second after the wake a lost item is rebuilt at once";
}

TEST_F(StatusItemTest, HealthTickResyncsALabelBehindTheReading) {
    build();
    EXPECT_EQ(harness.scheduler.repeatingIntervals().back(), 60);
    MenuBarLog log;
    harness.next = testReading(40);
    // A reading published while the draw is held back leaves the label behind.
    QObject::disconnect(harness.monitor.get(), nullptr, controller.get(), nullptr);
    // With the monitor's signals cut off from the controller, the new reading reaches the monitor
    // but causes no draw, so the label stays at 62.
    harness.monitor->refresh("other");
    turnMainLoop();
    EXPECT_EQ(controller->drawnPercent(), 62);
    // The tick compares the percent drawn with the monitor's reading, 62 against 40, and redraws
    // within the call, so no turn of the loop is needed.
    controller->healthTick();
    EXPECT_EQ(MenuBarLog::lines().filter("menu-bar label resynced: showed 62%, battery 40%").size(), 1);
    EXPECT_EQ(controller->drawnPercent(), 40);
}

TEST_F(StatusItemTest, SaysOnceWhenNothingShowsTheItemAndAgainAfterItWasShown) {
    build();
    bar.current->alive = false;
    harness.scheduler.advance(StatusItemController::kFirstShowingSeconds);
    EXPECT_EQ(notices, QStringList{StatusItemController::kNoStatusAreaNotice}) << "at start";
    controller->ensureVisible(true);
    EXPECT_EQ(notices.size(), 1) << "once while it stays lost, the rebuild included";
    bar.current->alive = true;
    // A check has to see the item alive before a new loss can be told; setting alive alone would
    // not allow a second notice.
    controller->ensureVisible(false);
    bar.current->alive = false;
    controller->ensureVisible(true);
    EXPECT_EQ(notices.size(), 2) << "lost again after being shown";
}

TEST_F(StatusItemTest, AHostThatLeavesTheItemOutGetsANoticeOfItsOwn) {
    build();
    bar.current->alive = false;
    // The item's reason for being absent picks the text. The fake starts with noHost, which gives
    // the other notice.
    bar.current->why = StatusItem::Absence::leftOutByHost;
    harness.scheduler.advance(StatusItemController::kFirstShowingSeconds);
    EXPECT_EQ(notices, QStringList{StatusItemController::kItemRefusedNotice});
}

// The item's menu: the panel, the settings and the quit, each running its own action; without the
// callbacks only the panel's entry.
TEST_F(StatusItemTest, TheMenuOpensThePanelTheSettingsAndQuits) {
    QStringList ran;
    openSettings = [&ran] { ran.append("settings"); };
    quit = [&ran] { ran.append("quit"); };
    build();
    const QList<StatusMenuEntry>& menu = bar.current->menu();
    QStringList titles;
    for (const StatusMenuEntry& entry : menu) titles.append(entry.title);
    // The entry with the empty title takes a place in the list, so Quit is at index 3. Titles are
    // compared before the size is asserted, so that a failure shows the entries found.
    EXPECT_EQ(titles, (QStringList{"Open Brightwell", "Settings…", "", "Quit"}));
    ASSERT_EQ(menu.size(), 4);
    menu[1].action();
    menu[3].action();
    EXPECT_EQ(ran, (QStringList{"settings", "quit"}));

    // The callbacks were copied by the last build(), so clearing them takes effect only with the
    // next one. Their entries go, and the empty one with them.
    openSettings = {};
    quit = {};
    build();
    ASSERT_EQ(bar.current->menu().size(), 1);
    EXPECT_EQ(bar.current->menu()[0].title, "Open Brightwell");

    hostTraits.menuTakesLeftClick = true;
    build();
    EXPECT_TRUE(bar.current->menu().isEmpty()) << "a menu there would take the single click";
}

// Any peer on the session bus may call the item's Activate, SecondaryActivate or ContextMenu with
// any coordinates. The panel opens as for a click at the nearest point of the screens: its arrow
// points there, along the edge it stands on.
TEST_F(StatusItemTest, AClickReportedAnywhereOpensThePanelAtTheNearestPointOfTheScreens) {
    rootView = [] { return std::make_unique<QWidget>(); };
    build();
    const QRect screens = QGuiApplication::primaryScreen()->geometry();
    // The expected points are computed from the primary screen alone, so they hold only while it
    // is the sole one.
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        QPoint reported;
        QPoint expected;
    };
    // QRect's right() and bottom() are the last pixel inside, so bottomRight() is still on the
    // screen. Each coordinate is limited by itself: (kMax, 10) keeps its 10, and (200, 10) stays
    // as it is.
    const Case cases[] = {
        {{kMax, kMax}, screens.bottomRight()},
        {{kMin, kMin}, screens.topLeft()},
        {{kMax, 10}, {screens.right(), 10}},
        {{10, kMax}, {10, screens.bottom()}},
        {{kMin, kMax}, screens.bottomLeft()},
        {{kMax, kMin}, screens.topRight()},
        {{-1, 5}, {0, 5}},
        {{200, 10}, {200, 10}},
    };
    for (const bool throughMenu : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (throughMenu ? "menu " : "click ") << c.reported.x() << ","
                                            << c.reported.y());
            if (throughMenu) {
                // The menu's entry opens the panel beside the item the menu was opened on.
                Q_EMIT bar.current->menuOpened(c.reported);
                controller->showPanel();
            } else {
                Q_EMIT bar.current->activated(c.reported);
            }
            turnMainLoop();
            ASSERT_TRUE(controller->isPanelShown());
            const PanelWindow* panel = controller->panelController().panel();
            const auto* backdrop = panel->findChild<ArrowBackdropView*>();
            ASSERT_NE(backdrop, nullptr);
            // As a QRectF the frame's right and bottom are the true outer edges, one more than
            // QRect would give, which the arrow's tip on those sides needs.
            const QRectF frame(panel->geometry());
            QPointF tip;
            // arrowX() is measured along the edge the arrow stands on: from the left for top and
            // bottom, from the top for the sides. Only that coordinate is compared, and the 0.5 is
            // the middle of the pixel: a click at x = 200 puts the tip of an arrow on top at
            // 200.5.
            switch (backdrop->arrowEdge()) {
                case PanelGeometry::ArrowEdge::Top:
                    tip = {frame.left() + backdrop->arrowX(), frame.top()};
                    EXPECT_DOUBLE_EQ(tip.x(), c.expected.x() + 0.5);
                    break;
                case PanelGeometry::ArrowEdge::Bottom:
                    tip = {frame.left() + backdrop->arrowX(), frame.bottom()};
                    EXPECT_DOUBLE_EQ(tip.x(), c.expected.x() + 0.5);
                    break;
                case PanelGeometry::ArrowEdge::Left:
                    tip = {frame.left(), frame.top() + backdrop->arrowX()};
                    EXPECT_DOUBLE_EQ(tip.y(), c.expected.y() + 0.5);
                    break;
                case PanelGeometry::ArrowEdge::Right:
                    tip = {frame.right(), frame.top() + backdrop->arrowX()};
                    EXPECT_DOUBLE_EQ(tip.y(), c.expected.y() + 0.5);
                    break;
            }
            // The tip may lie on the screen's outer edge; the rectangle is widened by one unit at
            // the right and bottom to allow for it.
            EXPECT_TRUE(QRectF(screens).adjusted(0, 0, 1, 1).contains(tip)) << tip.x() << "," << tip.y();
            EXPECT_TRUE(QRectF(screens).contains(frame)) << "the panel is on the screen";
            controller->panelController().close();
            turnMainLoop();
            harness.scheduler.advance(1);  // past the swallowed reopening
        }
    }
}

TEST(StatusItemRules, PointOnScreens) {
    // Runs from x = -1920 to 1511 and y = 0 to 1079, as QRect counts its last pixel inside. So
    // (-3000, -4) becomes (-1920, 0), and a y of 2000 becomes 1079.
    const QRect two(-1920, 0, 1920 + 1512, 1080);  // a screen left of the primary one
    EXPECT_EQ(StatusItemController::pointOnScreens({100, 7}, two), QPoint(100, 7));
    EXPECT_EQ(StatusItemController::pointOnScreens({-3000, -4}, two), QPoint(-1920, 0));
    EXPECT_EQ(StatusItemController::pointOnScreens({std::numeric_limits<int>::max(), 2000}, two),
              QPoint(1511, 1079));
    EXPECT_EQ(StatusItemController::pointOnScreens({5, 5}, QRect()), std::nullopt) << "no screens";
}

TEST(StatusHostTraitsTest, ByTheDesktopsNames) {
    struct Case {
        const char* desktop;
        StatusHostTraits traits;
    };
    // The desktop's name is a list separated by colons, and GNOME in any place is enough, as in
    // "Budgie:GNOME". Unity gets the first trait only; the other names here and an empty one get
    // the defaults.
    const StatusHostTraits gnome{true, true, true};
    const Case cases[] = {
        {"GNOME", gnome},           {"ubuntu:GNOME", gnome},      {"GNOME-Classic:GNOME", gnome},
        {"Budgie:GNOME", gnome},    {"Unity", {true, false, false}}, {"XFCE", {}},
        {"LXQt", {}},               {"KDE", {}},                  {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusHostTraits::forDesktop(c.desktop), c.traits) << c.desktop;
}

TEST_F(StatusItemTest, NoNoticeWhileAHostShowsTheItem) {
    build();
    // Waits as long as the tests that expect a notice do, so an empty list means the check ran and
    // found the item shown.
    harness.scheduler.advance(StatusItemController::kFirstShowingSeconds);
    EXPECT_TRUE(notices.isEmpty());
}
