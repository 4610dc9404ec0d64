/*
 * Runs charge animations on manual clocks and fake screens, so most plays of several seconds need
 * no real waiting. A Play wires the fakes into a presenter, whose present() puts up a rendered
 * view, a drawn one or nothing, and which ends the play once the scheduler has moved past its
 * length. Later tests build the rendered view directly to check its labels, its pace and one real
 * frame. Steps come from the scheduler but finished frames arrive as posted events, so a test that
 * delivers no events sees none drawn.
 */
#include "alerts/charge_glow_presenter.h"
#include "alerts/charge_glow_view.h"
#include "alerts/charge_renderer.h"
#include "alerts/charge_shader_view.h"
#include "event_wait.h"
#include "platform/clock.h"
#include "platform/manual_scheduler.h"
#include "platform/motion_preference.h"
#include "platform/render.h"
#include "platform/uptime.h"
#include "settings/alert_settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QUuid>
#include "test_paths.h"

namespace {

// The presenter keeps a pointer to this object, so a test may change the fields between calls and
// the next call sees the new values.
class FakeScreens final : public ScreenProvider {
public:
    QList<ScreenInfo> list;
    // Held apart from the list so that a test can have screens without a primary one.
    std::optional<ScreenInfo> primaryScreen;
    bool compositing = true;

    QList<ScreenInfo> screens() const override { return list; }
    std::optional<ScreenInfo> primary() const override { return primaryScreen; }
    bool compositorRunning() const override { return compositing; }
};

class FakeMotion final : public MotionPreference {
public:
    bool reduce = false;
    bool reduceMotion() const override { return reduce; }
};

// A 1000 × 650 screen, with a 140 × 34 cutout in the middle of its top edge when asked.
ScreenInfo screen(bool cutout, double x = 0) {
    ScreenInfo info;
    info.id = cutout ? "notched" : "plain";
    info.frame = QRectF(x, 0, 1000, 650);
    info.availableFrame = info.frame;
    if (cutout) {
        info.topSafeAreaInset = 34;
        // The strips leave 430 to 570 free, which is the 140 wide cutout. The right strip comes
        // first, so code that takes the first one for the left would fail here.
        info.auxiliaryTopAreas = {QRectF(x + 570, 0, 430, 34), QRectF(x, 0, 430, 34)};
    }
    return info;
}

// The members are declared in the order they depend on each other: the scheduler uses both clocks,
// and the presenter, declared last, holds pointers to the fakes, the renderer and the scheduler.
struct Play {
    ManualClock clock;
    ManualUptime uptime{50};
    ManualScheduler scheduler{clock, uptime};
    FakeScreens screens;
    FakeMotion motion;
    ChargeRenderer renderer;
    Defaults defaults =
        Defaults::suite("test.chargeglow." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::unique_ptr<ChargeGlowPresenter> presenter;

    explicit Play(ChargeRenderer::Backend backend, QStringList arguments = {}) : renderer(backend, 2) {
        screens.list = {screen(true)};
        screens.primaryScreen = screens.list.front();
        ChargeGlowPresenter::Environment env;
        env.screens = &screens;
        env.motion = &motion;
        env.renderer = &renderer;
        env.scheduler = &scheduler;
        env.uptime = &uptime;
        env.defaults = [this] { return defaults; };
        env.ports = [] { return std::vector<ChargerPort::Port>{}; };
        env.arguments = arguments;
        // A fixed seed, read back from the uniforms in a later test.
        env.randomSeed = [] { return 0.25; };
        presenter = std::make_unique<ChargeGlowPresenter>(std::move(env));
    }
    ~Play() {
        // The presenter goes first, while all it points to still exists. Its windows are deleted
        // through the event queue, so the queue is flushed here; otherwise a view could outlive
        // the scheduler and renderer it refers to.
        presenter.reset();
        flushDeletes();
        defaults.removePersistentDomain();
    }

    void advance(double seconds) {
        uptime.advance(0);  // the scheduler moves the awake clock itself
        scheduler.advance(seconds);
    }
    // Delivers deferred deletions only. Other posted events, such as a finished frame, stay in the
    // queue.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST(ChargeGlowPresenter, OnePlayAtATimeAndANewOneAfterTheEnd) {
    Play play(ChargeRenderer::Backend::none);
    play.presenter->present(ChargeAnimationStyle::comet, false);
    ASSERT_TRUE(play.presenter->isPlaying());
    // A guarded pointer turns null when the window is destroyed, which the end of this test relies
    // on.
    QPointer<ChargeOverlayWindow> first = play.presenter->window();
    ASSERT_NE(play.presenter->glowView(), nullptr);
    EXPECT_EQ(play.presenter->glowView()->finishSeconds(), 4.2);  // two laps at speed 1

    play.advance(1);
    play.presenter->present(ChargeAnimationStyle::comet, false);  // plugged in again while it plays
    play.presenter->present(ChargeAnimationStyle::singularity, true);
    EXPECT_EQ(play.presenter->window(), first.data());
    // Counts the real top-level windows too, since a second overlay could exist without the
    // presenter's pointer showing it.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](QWidget* w) { return qobject_cast<ChargeOverlayWindow*>(w) != nullptr; }),
              1);

    // 1 + 3.19 = 4.19 s is just short of the 4.2 s play, and the next 0.02 s carries it past the
    // end. Two calls to present() in between have not extended it.
    play.advance(3.19);
    EXPECT_TRUE(play.presenter->isPlaying());
    play.advance(0.02);
    EXPECT_FALSE(play.presenter->isPlaying());
    Play::flushDeletes();
    EXPECT_TRUE(first.isNull());  // the window is destroyed, not kept hidden

    play.presenter->present(ChargeAnimationStyle::comet, false);
    EXPECT_TRUE(play.presenter->isPlaying());
    play.presenter->dismiss();
    EXPECT_FALSE(play.presenter->isPlaying());
}

TEST(ChargeGlowPresenter, WhatPlaysByStyleRendererMotionAndCompositor) {
    struct Case {
        const char* name;
        ChargeRenderer::Backend backend;
        ChargeAnimationStyle style;
        bool force;
        bool reduceMotion;
        bool compositing;
        bool rendered;
        bool drawn;
    };
    using B = ChargeRenderer::Backend;
    using S = ChargeAnimationStyle;
    // A comet falls back to the drawn view when there is no renderer, and the singularity has no
    // such fallback. Force lifts only the reduced motion rule: it brings back neither a play
    // without a compositor nor a singularity without a renderer.
    const Case cases[] = {
        {"comet rendered", B::cpu, S::comet, false, false, true, true, false},
        {"comet ignores reduce motion", B::cpu, S::comet, false, true, true, true, false},
        {"comet drawn without a renderer", B::none, S::comet, false, true, true, false, true},
        {"singularity rendered", B::cpu, S::singularity, false, false, true, true, false},
        {"reduce motion stops the singularity", B::cpu, S::singularity, false, true, true, false, false},
        {"forced singularity under reduce motion", B::cpu, S::singularity, true, true, true, true, false},
        {"no drawn singularity", B::none, S::singularity, true, false, true, false, false},
        {"no compositor: no comet", B::cpu, S::comet, true, false, false, false, false},
        {"no compositor: nothing drawn", B::none, S::comet, true, false, false, false, false},
        {"no compositor: no singularity", B::cpu, S::singularity, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A new presenter for each row, so that a play left over from one row cannot block the
        // next.
        Play play(c.backend);
        play.motion.reduce = c.reduceMotion;
        play.screens.compositing = c.compositing;
        play.presenter->present(c.style, c.force);
        EXPECT_EQ(play.presenter->shaderView() != nullptr, c.rendered) << c.name;
        EXPECT_EQ(play.presenter->glowView() != nullptr, c.drawn) << c.name;
        EXPECT_EQ(play.presenter->isPlaying(), c.rendered || c.drawn) << c.name;
        play.presenter->dismiss();
    }
}

TEST(ChargeGlowPresenter, StyleFromTheSettingsWhenNoneIsGiven) {
    Play play(ChargeRenderer::Backend::cpu);
    // The stored value 1 selects the singularity, which the presenter reads only because no style
    // is passed.
    play.defaults.setInteger("chargeAnimationStyle", 1);
    play.presenter->present(std::nullopt, false);
    ASSERT_NE(play.presenter->shaderView(), nullptr);
    EXPECT_EQ(play.presenter->shaderView()->style(), ChargeAnimationStyle::singularity);
    EXPECT_NEAR(play.presenter->shaderView()->duration(), 7.3, 1e-6);
}

TEST(ChargeGlowPresenter, ARenderedPlayEndsOnTimeEvenWhenNoFrameArrives) {
    Play play(ChargeRenderer::Backend::cpu);
    play.presenter->present(ChargeAnimationStyle::comet, true);
    ChargeShaderView* view = play.presenter->shaderView();
    ASSERT_NE(view, nullptr);
    EXPECT_NEAR(view->duration(), 7.7, 1e-6);
    // No event is processed: whatever the worker renders never reaches the view.
    for (int i = 0; i < 7; ++i) play.advance(1);
    // After seven seconds, and again at 7.69 s, the play of 7.7 s must still be running. The last
    // advance of 0.05 s is longer than one step of a thirtieth of a second, so a step past the end
    // falls inside it.
    EXPECT_TRUE(play.presenter->isPlaying());
    EXPECT_EQ(view->framesDrawn(), 0);
    play.advance(0.69);
    EXPECT_TRUE(play.presenter->isPlaying());
    play.advance(0.05);  // the first step at or past the duration (a thirtieth of a second apart)
    EXPECT_FALSE(play.presenter->isPlaying());
}

// The program destroys the window when a play ends, with a frame possibly still rendering: the
// frame must be over by then, its result posted, before what it reads (the renderer) may go.
TEST(ChargeGlowPresenter, EndingAPlayEndsItsFrameInFlight) {
    Play play(ChargeRenderer::Backend::cpu);
    play.presenter->present(ChargeAnimationStyle::singularity, true);
    QPointer<ChargeShaderView> view = play.presenter->shaderView();
    ASSERT_NE(view, nullptr);
    // A thirtieth of a second is about 0.033 s, so 0.04 s holds one step and not two.
    play.advance(0.04);  // one step: a frame is asked for
    play.presenter->dismiss();
    ASSERT_FALSE(view.isNull()) << "the window goes later";
    // Delivers only the calls posted to the application object, which is where the frame's result
    // waits. The window's deferred deletion is of another event type, so the view is still there
    // to be asked.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    EXPECT_GT(view->lastRenderSeconds(), 0) << "the frame's result was posted before the play ended";
    EXPECT_EQ(view->framesDrawn(), 0) << "and is not shown";
}

TEST(ChargeGlowPresenter, UniformsAndLabelFromTheReading) {
    Play play(ChargeRenderer::Backend::cpu);
    play.presenter->present(ChargeAnimationStyle::comet, false);
    ASSERT_NE(play.presenter->shaderView(), nullptr);
    // A reference into the view, so it is read before dismiss() ends this play.
    const ChargeUniforms& without = play.presenter->shaderView()->uniforms();
    // Without a reading the uniform takes the middle value 0.5, while the label below still says
    // 0%.
    EXPECT_EQ(without.b, 0.5f);  // no reading
    EXPECT_EQ(without.w, 1.0f);
    EXPECT_EQ(without.peak, 1.0f);
    EXPECT_EQ(without.seed, 0.25f);
    EXPECT_EQ(without.side, -1.0f);
    EXPECT_EQ(without.notch, 1.0f);  // a hanging cutout
    EXPECT_EQ(play.presenter->shaderView()->label().texts.front().text, "0%");
    play.presenter->dismiss();

    // Set only after the first play: the presenter asks for the reading when a play begins, so the
    // second one picks it up.
    play.presenter->snapshot = [] {
        BatterySnapshot reading;
        reading.percent = 41;
        reading.timeToFullMinutes = 75;
        reading.adapter = PowerAdapterInfo{96, std::nullopt, std::nullopt};
        return std::optional<BatterySnapshot>(reading);
    };
    play.defaults.setBoolean("alertChargeGlowBackdrop", false);
    play.presenter->present(ChargeAnimationStyle::comet, false);
    const ChargeUniforms& with = play.presenter->shaderView()->uniforms();
    EXPECT_EQ(with.b, 0.41f);
    EXPECT_EQ(with.w, 1.0f);
    EXPECT_EQ(with.shade, 0.0f);
    // The 75 minutes to full are written as hours and minutes, 1:15.
    EXPECT_EQ(ChargeLabel::plainText(play.presenter->shaderView()->label().texts), "41%  1:15");
}

TEST(ChargeGlowPresenter, DrawnPillWithTheSwitch) {
    // The screen still has its cutout. The switch alone turns the island into a drawn pill, which
    // shows as notch 0 with physical still 1.
    Play play(ChargeRenderer::Backend::cpu, {"kestrin", "--qaisland"});
    play.presenter->present(ChargeAnimationStyle::comet, false);
    ASSERT_NE(play.presenter->shaderView(), nullptr);
    EXPECT_EQ(play.presenter->shaderView()->uniforms().notch, 0.0f);
    EXPECT_EQ(play.presenter->shaderView()->uniforms().physical, 1.0f);
}

TEST(ChargeGlowPresenter, ScreenAndCutout) {
    Play play(ChargeRenderer::Backend::none);
    play.screens.list = {screen(false), screen(true, 1000)};
    // The primary screen is the plain one, so finding the notched screen below proves that a
    // cutout outranks being primary.
    play.screens.primaryScreen = play.screens.list.front();
    ASSERT_TRUE(play.presenter->notchScreen());
    EXPECT_EQ(play.presenter->notchScreen()->id, "notched");
    // The result is relative to its own screen: on a screen starting at 1000 the gap begins at
    // 1430 and is reported as 430.
    EXPECT_EQ(ChargeGlowPresenter::notchRect(screen(true, 1000)), QRectF(430, 0, 140, 34));
    EXPECT_EQ(ChargeGlowPresenter::notchRect(screen(false)), std::nullopt);
    ScreenInfo oneStrip = screen(true);
    // The cutout is the gap between two strips, so a single strip gives none, even with the top
    // inset still set.
    oneStrip.auxiliaryTopAreas.removeLast();
    EXPECT_EQ(ChargeGlowPresenter::notchRect(oneStrip), std::nullopt);

    play.screens.list = {screen(false)};
    play.screens.primaryScreen = std::nullopt;
    // With neither a cutout nor a primary screen, the choice falls to the screen in the list.
    EXPECT_EQ(play.presenter->notchScreen()->id, "plain");
    play.screens.list = {};
    EXPECT_FALSE(play.presenter->notchScreen());
    play.presenter->present(ChargeAnimationStyle::comet, true);
    EXPECT_FALSE(play.presenter->isPlaying());
}

TEST(ChargeGlowPresenter, PortsInTheSideLine) {
    using ChargerPort::Kind;
    EXPECT_EQ(ChargeGlowPresenter::portsText({}), "");
    // The port whose first flag is false is left out, and the second flag adds "+power" to a port
    // that is listed.
    EXPECT_EQ(
        ChargeGlowPresenter::portsText(
            {{Kind::magSafe, 1, true, true}, {Kind::usbC, 2, false, false}, {Kind::usbC, 3, true, false}}),
        "magSafe@1+power,usbC@3");
}

ChargeShaderView* shaderView(QSize size, const ChargeGeometry::Island& island, ChargeLabel label,
                             ChargeRenderer& renderer, Scheduler& scheduler, Uptime& uptime) {
    // The uniforms are filled in by hand here, as no presenter is involved. The caller owns the
    // returned view and must keep the renderer, scheduler and uptime alive longer than it; the
    // tests do so by declaring those first.
    ChargeUniforms uniforms;
    uniforms.setIsland(island);
    const auto timing = ChargeAnimationStyles::timing(ChargeAnimationStyle::comet, 2, 1);
    uniforms.setTiming(timing);
    uniforms.setPalette(CometPalette::at(0));
    return new ChargeShaderView(size, ChargeAnimationStyle::comet, timing.duration, uniforms, island,
                                std::move(label), {}, renderer, scheduler, uptime);
}

TEST(ChargeShaderView, LabelPlacements) {
    ManualClock clock;
    ManualUptime uptime;
    ManualScheduler scheduler(clock, uptime);
    ChargeRenderer renderer(ChargeRenderer::Backend::none);
    const QSize size(1000, 650);
    const ChargeLabel label = ChargeLabel::make(41, 75, Qt::green, 650);

    const auto notch = ChargeGeometry::island(QRectF(430, 0, 140, 34), false, 1000, 650);
    std::unique_ptr<ChargeShaderView> under(shaderView(size, notch, label, renderer, scheduler, uptime));
    // Places the labels without starting the play, so no time has to pass.
    under->syncLayers();
    EXPECT_EQ(ChargeLabel::plainText(under->label().texts), "41%  1:15");
    EXPECT_NEAR(under->label().frame.center().x(), 500, 0.5);
    EXPECT_NEAR(under->label().frame.center().y(), 0.046 * 650, 0.5);
    EXPECT_TRUE(under->labelRight().texts.isEmpty());
    EXPECT_EQ(under->uniforms().res.x, 1000.0f);

    const auto pill = ChargeGeometry::island(QRectF(430, 10, 140, 30), true, 1000, 650);
    std::unique_ptr<ChargeShaderView> beside(shaderView(size, pill, label, renderer, scheduler, uptime));
    beside->syncLayers();
    // The pill's half width is 70 points and the margin 0.012 * 650 = 7.8, so the left label ends
    // at 422.2 and the right one begins at 577.8. Both are centred on the pill's own middle, 10 +
    // 15 = 25.
    const double gap = (pill.half.x + 0.012) * 650;
    EXPECT_NEAR(beside->label().frame.right(), 500 - gap, 0.01);
    EXPECT_NEAR(beside->labelRight().frame.left(), 500 + gap, 0.01);
    EXPECT_NEAR(beside->label().frame.center().y(), 25, 0.01);
    EXPECT_EQ(ChargeLabel::plainText(beside->labelRight().texts), "1:15");

    // Zero minutes to full means there is no time to show, so nothing is left for the right side.
    const ChargeLabel percentOnly = ChargeLabel::make(41, 0, Qt::green, 650);
    std::unique_ptr<ChargeShaderView> alone(shaderView(size, pill, percentOnly, renderer, scheduler, uptime));
    alone->syncLayers();
    EXPECT_TRUE(alone->labelRight().texts.isEmpty());
}

TEST(ChargeShaderView, LabelOpacityWrittenOnlyWhenItChanges) {
    ManualClock clock;
    ManualUptime uptime;
    ManualScheduler scheduler(clock, uptime);
    ChargeRenderer renderer(ChargeRenderer::Backend::none);
    const auto island = ChargeGeometry::island(QRectF(430, 0, 140, 34), false, 1000, 650);
    std::unique_ptr<ChargeShaderView> view(shaderView(
        {1000, 650}, island, ChargeLabel::make(41, 75, Qt::green, 650), renderer, scheduler, uptime));
    view->start();
    scheduler.advance(4.5);  // the label window opens at 4.6 s
    EXPECT_EQ(view->label().opacityWrites, 0);
    scheduler.advance(1);
    // At 5.5 s the fade that began at 4.6 s is complete.
    EXPECT_EQ(view->label().opacity, 1.0);
    const qint64 writes = view->label().opacityWrites;
    EXPECT_GT(writes, 0);
    EXPECT_LT(writes, 30);  // the fade in, not every step
    scheduler.advance(1);   // holds at full
    EXPECT_EQ(view->label().opacityWrites, writes);
    // Both labels are written together, so the counts match even under a notch, where the right
    // one is empty.
    EXPECT_EQ(view->labelRight().opacityWrites, writes);
}

// A play may keep half a core busy, all it does on every thread together: over that, frames get
// smaller, then rarer; well within it, more frequent, then larger.
TEST(ChargeShaderView, PaceKeepsThePlayWithinHalfACore) {
    using Pace = ChargeShaderView::Pace;
    struct Case {
        Pace pace;
        double share;
        Pace next;
        const char* why;
    };
    // A step up is taken only if its expected cost stays well under the budget of 0.5. Going from
    // 1/3 to 1/2 costs 1.5 squared, or 2.25 times as much: a share of 0.1 becomes 0.225 and is
    // accepted, 0.2 becomes 0.45 and is refused. Going from every third step to every second costs
    // 1.5 times as much: 0.25 becomes 0.375, still refused.
    const Case cases[] = {
        {{1.0 / 3, 1}, 0.9, {1.0 / 4, 1}, "over: a smaller fraction"},
        {{1.0 / 3, 1}, 0.55, {1.0 / 4, 1}, "a little over: a smaller fraction still"},
        {{1.0 / 3, 1}, 0.5, {1.0 / 3, 1}, "at the budget: as it is"},
        {{1.0 / 3, 1}, 0.2, {1.0 / 3, 1}, "a larger fraction would cost 2.25 times as much"},
        {{1.0 / 3, 1}, 0.1, {1.0 / 2, 1}, "well within: a larger fraction"},
        {{1.0 / 8, 1}, 0.8, {1.0 / 8, 2}, "the smallest fraction over: a frame every two steps"},
        {{1.0 / 8, 2}, 0.7, {1.0 / 8, 3}, "and every three"},
        {{1.0 / 8, 3}, 0.25, {1.0 / 8, 3}, "every two steps would cost half as much again"},
        {{1.0 / 8, 3}, 0.1, {1.0 / 8, 2}, "well within: more frequent first"},
        {{1.0 / 8, 2}, 0.1, {1.0 / 8, 1}, "then every step"},
        {{1.0, 1}, 0.01, {1.0, 1}, "the whole screen is the largest"},
        {{0.4, 1}, 0.3, {1.0 / 3, 1}, "a fraction between two counts as the smaller one"},
    };
    for (const Case& c : cases) {
        const Pace next = ChargeShaderView::nextPace(c.pace, c.share);
        // Exact comparison works because the result is one of a fixed set of fractions, even when
        // the starting one, such as 0.4, is not.
        EXPECT_EQ(next.fraction, c.next.fraction) << c.why;
        EXPECT_EQ(next.stride, c.next.stride) << c.why;
    }
}

TEST(ChargeShaderView, MidPlayFrame) {
    ManualClock clock;
    ManualUptime uptime;
    ManualScheduler scheduler(clock, uptime);
    ChargeRenderer renderer(ChargeRenderer::Backend::cpu, 2);
    const auto island = ChargeGeometry::island(QRectF(430, 0, 140, 34), false, 1000, 650);
    std::unique_ptr<ChargeShaderView> view(shaderView(
        {1000, 650}, island, ChargeLabel::make(41, 75, Qt::green, 650), renderer, scheduler, uptime));
    view->start();
    // Only the uptime moves, and the step is called by hand, so a single frame is asked for, at
    // 1.5 s. That is why the count below must be exactly 1.
    uptime.advance(1.5);
    view->step();
    // The frame is rendered by a worker and reaches the view as an event, so this has to wait in
    // real time.
    waitFor([&] { return view->framesDrawn() > 0; }, 20000);
    ASSERT_EQ(view->framesDrawn(), 1);
    const QImage image = renderToImage(view.get(), 1);
    // The light runs along the edges; the middle of the screen stays clear.
    int litOnEdge = 0;
    // Looks at every fifth pixel of a row close to the bottom edge, 200 in all, of which more than
    // 20 must be lit.
    for (int x = 0; x < image.width(); x += 5)
        litOnEdge += qAlpha(image.pixel(x, image.height() - 3)) > 0 ? 1 : 0;
    EXPECT_GT(litOnEdge, 20);
    EXPECT_EQ(qAlpha(image.pixel(500, 325)), 0);
    const QString out = QDir(testpaths::buildDir()).filePath("charge-glow");
    QDir().mkpath(out);
    // Kept for looking at; nothing compares it.
    writePng(image, out + "/live-comet-1.5s.png");
}

}  // namespace
