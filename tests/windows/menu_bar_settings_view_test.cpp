/*
 * Drives the settings window through its real controls and checks what reaches the stores, and
 * changes the stores to check what the controls show. A Rig owns the stores and the fakes and
 * hands them to the view as Services, so it is made before the view and outlives it. Most tests
 * pick a tab first, then look for that tab's pane and use its widgets. The rest cover the count of
 * open windows, the restart, which is run with real processes, and pictures compared with approved
 * ones. The window count is shared by the whole process.
 */
#include "windows/menu_bar_settings_view.h"
#include "approved_image.h"
#include "battery/battery_monitor.h"
#include "event_wait.h"
#include "platform/linux/proc_stat.h"
#include "platform/localization.h"
#include "platform/platform.h"
#include "platform/render.h"
#include "power/sleep_control.h"
#include "power/wide_awake.h"
#include "settings/alert_settings.h"
#include "settings/menu_bar_settings.h"
#include "test_support.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"
#include "ui/window_count.h"
#include "windows/about_pane.h"
#include "windows/animation_pane.h"
#include "windows/general_pane.h"
#include "windows/menu_bar_pane.h"
#include "windows/segmented_picker.h"
#include "windows/settings_blocks.h"
#include "windows/wide_awake_pane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QUuid>

namespace {

using Metric = MenuBarSettings::Metric;

// The settings view on stores of its own, a fake presenter counting plays and a login item that
// a test can refuse.
struct Rig {
    // A fresh random suite for each Rig, so no test sees another's settings. It is declared first
    // because the members below are constructed from it.
    Defaults defaults = Defaults::suite("test.settingsview." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    MenuBarSettings settings{defaults};
    AlertSettings alerts{defaults};
    std::shared_ptr<MockSleepControl> control = std::make_shared<MockSleepControl>(true, false);
    // The control factory returns the same mock for whichever mode is asked for, and the reading
    // never changes. The lambda holds `this`, so a Rig has to stay where it was constructed.
    WideAwake wideAwake{defaults, [this](WideAwake::Mode) { return control; },
                        [] { return std::optional<WideAwake::Reading>(WideAwake::Reading{30.0, 80}); }};
    // Counts the calls of playChargeAnimation, the only trace a replay leaves in these tests.
    int plays = 0;
    bool loginEnabled = false;
    // While true, setLoginEnabled reports failure and leaves loginEnabled as it was, like a system
    // that turns the request down.
    bool loginRefuses = false;
    // The raw language codes given to applyLanguage, in order, so a test sees repeated and
    // unwanted calls too.
    QStringList applied;
    int relaunches = 0;

    Rig() { wideAwake.canTakeUnattended = [] { return true; }; }
    // The body runs before the members are destroyed, so the store is still there to be removed.
    // Without this each run would leave another random suite behind.
    ~Rig() { defaults.removePersistentDomain(); }

    // Returns a new value on each call, so a test can alter its copy before making a view. The
    // pointers and callbacks inside still lead back to this Rig.
    MenuBarSettingsView::Services services() {
        MenuBarSettingsView::Services s;
        s.settings = &settings;
        s.alerts = &alerts;
        s.wideAwake = &wideAwake;
        s.languages = {{"system", "System"}, {"en", "English"}, {"de", "Deutsch"}};
        // The language the program is taken to have started in. The restart row compares the
        // picked language with this one, not with the one picked before.
        s.initialLanguage = "en";
        s.applyLanguage = [this](const QString& raw) { applied.append(raw); };
        s.readLoginEnabled = [this] { return loginEnabled; };
        s.setLoginEnabled = [this](bool on) {
            if (loginRefuses) return false;
            loginEnabled = on;
            return true;
        };
        s.playChargeAnimation = [this] { ++plays; };
        s.reduceMotion = [] { return false; };
        s.relaunch = [this] { ++relaunches; };
        s.version = QString("1.2");
        s.build = QString("45");
        return s;
    }
    // Marks the setup as done by writing its key, then picks the mode. A view that is already open
    // changes from the notice to the limits after this call.
    void configure(WideAwake::Mode mode) {
        defaults.setBoolean(WideAwake::kConfiguredKey, true);
        wideAwake.setMode(mode);
    }
};

template <class T>
T* paneOf(MenuBarSettingsView& view) {
    // Searches only below the pane now selected, so selectTab() comes first, except for the
    // General pane, which a new window opens with. The result is null when another pane is
    // showing, hence the ASSERT_NE after each call.
    return view.pane()->findChild<T*>();
}

}  // namespace

TEST(MenuBarSettingsView, WindowCountAndPolicyFollowTheWindow) {
    // The count belongs to the whole process, so a window left counted by an earlier test would
    // spoil the numbers below. Stopping here points at that cause.
    ASSERT_EQ(WindowCount::openWindowCount(), 0);
    Rig rig;
    {
        // Shown and closed as a window.
        MenuBarSettingsView view(rig.services());
        // With this attribute on, Qt treats a widget as visible without putting it on the screen.
        // It is cleared so that show() opens the view as an ordinary window.
        view.setAttribute(Qt::WA_DontShowOnScreen, false);
        view.show();
        EXPECT_EQ(WindowCount::openWindowCount(), 1);
        EXPECT_EQ(view.windowTitle(), "General");
        EXPECT_EQ(view.width(), 460);
        {
            // The guard and the view make 2, and the first close leaves 1. If the second close
            // lowered the count again it would reach 0 while the guard still stands.
            WindowCount::Guard other;  // another counted window, such as the onboarding one
            view.close();
            EXPECT_EQ(WindowCount::openWindowCount(), 1) << "the other window still counts";
            view.close();
            EXPECT_EQ(WindowCount::openWindowCount(), 1) << "a second close changes nothing";
        }
        EXPECT_EQ(WindowCount::openWindowCount(), 0);
        view.show();
        EXPECT_EQ(WindowCount::openWindowCount(), 1) << "opened again";
    }
    EXPECT_EQ(WindowCount::openWindowCount(), 0) << "a window destroyed while open";
}

TEST(MenuBarSettingsView, PreviewPanesNeverCountOrPlay) {
    ASSERT_EQ(WindowCount::openWindowCount(), 0);
    Rig rig;
    using Pane = MenuBarSettingsView::PreviewPane;
    for (Pane pane : {Pane::menuBar, Pane::about, Pane::general, Pane::wideAwake, Pane::animation}) {
        MenuBarSettingsView view(rig.services(), pane);
        // The pane is 460 points wide, drawn at scale 2, which gives the 920 pixels checked below.
        const QImage image = view.render(2);
        EXPECT_EQ(image.width(), 920);
        // Shown as a window too.
        view.hide();
        view.setAttribute(Qt::WA_DontShowOnScreen, false);
        view.show();
        // Switching the animation off and on again is a change that replays it in the real window,
        // as the next test shows. A preview has to ignore it even while it is shown.
        rig.alerts.setChargeGlowLaps(3);
        rig.alerts.setChargeGlow(false);
        rig.alerts.setChargeGlow(true);
    }
    EXPECT_EQ(WindowCount::openWindowCount(), 0);
    EXPECT_EQ(rig.plays, 0);
}

TEST(MenuBarSettingsView, ReplaysOnceForEachChangeThatAsksForIt) {
    Rig rig;
    // Switched on before the view exists, so the zero below shows that opening the window on an
    // enabled animation does not count as switching it on.
    rig.alerts.setChargeGlow(true);
    MenuBarSettingsView view(rig.services());
    EXPECT_EQ(rig.plays, 0) << "nothing at first show";
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each change is worked out from the current value and so always lands on a different one: 3
    // laps become 3 % 3 + 1 = 1, and 2 laps become 3. This holds for whatever defaults the store
    // starts with, and again when the list is run a second time.
    const Case cases[] = {
        {"laps", [&] { rig.alerts.setChargeGlowLaps(rig.alerts.chargeGlowLaps() % 3 + 1); }},
        {"speed", [&] { rig.alerts.setChargeGlowSpeed((rig.alerts.chargeGlowSpeed() + 1) % 3); }},
        {"color", [&] { rig.alerts.setChargeGlowColor((rig.alerts.chargeGlowColor() + 1) % 6); }},
        {"backdrop", [&] { rig.alerts.setChargeGlowBackdrop(!rig.alerts.chargeGlowBackdrop()); }},
        {"style", [&] {
             rig.alerts.setChargeAnimationStyle(rig.alerts.chargeAnimationStyle() == ChargeAnimationStyle::comet
                                                    ? ChargeAnimationStyle::singularity
                                                    : ChargeAnimationStyle::comet);
         }},
        {"singularity color", [&] { rig.alerts.setSingularityColor((rig.alerts.singularityColor() + 1) % 6); }},
    };
    for (const Case& c : cases) {
        const int before = rig.plays;
        c.change();
        EXPECT_EQ(rig.plays, before + 1) << c.name << " while on";
    }
    // The six changes above gave six plays. Switching off adds none, nor do the same six changes
    // while it is off; they are stored without a replay.
    rig.alerts.setChargeGlow(false);
    EXPECT_EQ(rig.plays, 6) << "switching off";
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(rig.plays, 6) << c.name << " while off";
    }
    // A setting that has nothing to do with the animation must not replay it. The seventh play
    // comes from switching on alone.
    rig.alerts.setLowThreshold(33);
    rig.alerts.setChargeGlow(true);
    EXPECT_EQ(rig.plays, 7) << "switching on, and not for another setting";
}

namespace {

// The value a binding keeps under `key`, read as the kind `expected` has (another kind reads as
// nothing).
QVariant storedAs(const Defaults& defaults, const QString& key, const QVariant& expected) {
    // An absent value turns into an invalid QVariant. That equals none of the expected values, so
    // a key that was never written fails the comparison instead of passing as false or 0.
    auto wrap = [](const auto& value) { return value ? QVariant::fromValue(*value) : QVariant(); };
    switch (expected.typeId()) {
        case QMetaType::Bool:
            return wrap(defaults.boolean(key));
        // The whole numbers in the table are written as qint64(...) to land here. A plain int has
        // another type id and would fall through to the default.
        case QMetaType::LongLong:
            return wrap(defaults.integer(key));
        case QMetaType::QString:
            return wrap(defaults.text(key));
        case QMetaType::QStringList:
            return wrap(defaults.textList(key));
        default:
            return QVariant();
    }
}

// What a test does to a control and reads from it.
using Use = std::function<void(QWidget*)>;
using Shows = std::function<bool(QWidget*)>;

// The cast is unchecked, so a table row may use this only with a control name that belongs to a
// ToggleRow. The same goes for the other helpers and their own widget classes. click() sends the
// signals a user's click would and does nothing on a disabled button.
void flip(QWidget* row) {
    static_cast<ToggleRow*>(row)->toggle()->click();
}
bool switchOn(QWidget* row) {
    return static_cast<ToggleRow*>(row)->toggle()->isChecked();
}
bool switchOff(QWidget* row) {
    return !switchOn(row);
}
void click(QWidget* button) {
    static_cast<QAbstractButton*>(button)->click();
}
bool checked(QWidget* button) {
    return static_cast<QAbstractButton*>(button)->isChecked();
}
// Binds the index now and takes the picker later, so the table can name a segment before any view
// exists.
Use segment(int index) {
    return [index](QWidget* picker) { static_cast<SegmentedPicker*>(picker)->button(index)->click(); };
}
Shows segmentShown(int index) {
    return [index](QWidget* picker) { return static_cast<SegmentedPicker*>(picker)->current() == index; };
}
Shows sliderAt(int value) {
    return [value](QWidget* slider) { return static_cast<QSlider*>(slider)->value() == value; };
}

}  // namespace

// Every setting a pane binds: what the user does to its control is stored under the setting's key
// in its kind, and a change of the setting elsewhere shows in the control.
TEST(MenuBarSettingsView, EveryBindingStoresTheUsersChangeAndFollowsTheSetting) {
    using Tab = MenuBarSettingsView::Tab;
    struct Case {
        const char* name;
        Tab tab;
        const char* control;  // its object name
        // Runs after the setup shared by all cases and before the view is made, so the pane opens
        // on the arranged state. Empty where the shared setup is enough.
        std::function<void(Rig&)> arrange;
        Use use;  // as the user would
        const char* key;
        // Its type counts as well as its value: storedAs() uses it to choose how the key is read.
        QVariant stored;
        Shows afterUse;                    // what the used control shows, where it matters
        std::function<void(Rig&)> change;  // the setting changed elsewhere
        const char* shownIn;               // the control showing it, when not the one used
        Shows shows;
    };
    // Two cases go beyond a plain change. Clicking the swatch that is already selected must leave
    // it checked and stored. A floor of 22 lies between two steps: 20 is stored, and the slider
    // has to move back to 20 too.
    const Case cases[] = {
        {"charge animation", Tab::animation, "chargeAnimationRow", {}, flip, "alertChargeGlow", false, switchOff,
         [](Rig& r) { r.alerts.setChargeGlow(true); }, nullptr, switchOn},
        {"animation style", Tab::animation, "stylePicker", {}, segment(1), "chargeAnimationStyle", qint64(1), {},
         [](Rig& r) { r.alerts.setChargeAnimationStyle(ChargeAnimationStyle::comet); }, nullptr, segmentShown(0)},
        {"laps", Tab::animation, "lapsPicker", {}, segment(2), "alertChargeGlowLaps", qint64(3), segmentShown(2),
         [](Rig& r) { r.alerts.setChargeGlowLaps(1); }, nullptr, segmentShown(0)},
        {"speed", Tab::animation, "speedPicker", {}, segment(0), "alertChargeGlowSpeed", qint64(0), {},
         [](Rig& r) { r.alerts.setChargeGlowSpeed(2); }, nullptr, segmentShown(2)},
        {"comet colour", Tab::animation, "swatch:4", {}, click, "alertChargeGlowColor", qint64(4), checked,
         [](Rig& r) { r.alerts.setChargeGlowColor(2); }, "swatch:2", checked},
        {"comet colour picked again", Tab::animation, "swatch:3", [](Rig& r) { r.alerts.setChargeGlowColor(3); },
         click, "alertChargeGlowColor", qint64(3), checked, [](Rig& r) { r.alerts.setChargeGlowColor(0); },
         "swatch:0", checked},
        {"singularity colour", Tab::animation, "swatch:5",
         [](Rig& r) { r.alerts.setChargeAnimationStyle(ChargeAnimationStyle::singularity); }, click,
         "chargeSingularityColor", qint64(5), checked, [](Rig& r) { r.alerts.setSingularityColor(1); }, "swatch:1",
         checked},
        {"backdrop", Tab::animation, "backdropRow", {}, flip, "alertChargeGlowBackdrop", false, {},
         [](Rig& r) { r.alerts.setChargeGlowBackdrop(true); }, nullptr, switchOn},
        {"temperature unit", Tab::general, "unitPicker", {}, segment(1), "tempUnit", QString("fahrenheit"), {},
         [](Rig& r) { r.settings.setTempUnit(MenuBarSettings::TempUnit::Celsius); }, nullptr, segmentShown(0)},
        {"what's new", Tab::general, "whatsNewRow", {}, flip, "showWhatsNew", false, {},
         [](Rig& r) { r.settings.setShowWhatsNew(true); }, nullptr, switchOn},
        {"icon", Tab::menuBar, "iconPicker", {},
         [](QWidget* menu) {
             // A key press goes through the menu's own key handling, as the user's would. Setting
             // the index from code does not send the activated signal that QComboBox keeps for
             // user choices.
             QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
             QCoreApplication::sendEvent(menu, &down);
         },
         "mbIconStyle", QString("inside"), {},
         [](Rig& r) { r.settings.setIconStyle(MenuBarSettings::IconStyle::Dot); }, nullptr,
         [](QWidget* menu) { return static_cast<QComboBox*>(menu)->currentIndex() == 3; }},
        {"metric tile", Tab::menuBar, "tile:power", {}, click, "mbMetrics", QStringList{"percentage", "power"},
         [](QWidget* tile) { return tile->accessibleDescription() == "On"; },
         [](Rig& r) { r.settings.setMetrics({Metric::Percentage}); }, nullptr,
         [](QWidget* tile) { return tile->accessibleDescription() == "Off"; }},
        {"smart display", Tab::menuBar, "smartRow", {}, flip, "mbSmart", true, {},
         [](Rig& r) { r.settings.setSmart(false); }, nullptr, switchOff},
        {"red when low", Tab::menuBar, "lowColorRow", {}, flip, "mbLowColor", false, {},
         [](Rig& r) { r.settings.setLowColor(true); }, nullptr, switchOn},
        {"hot cutoff", Tab::wideAwake, "hotSlider", {},
         [](QWidget* slider) {
             // One keyboard step up from the starting cutoff of 45 gives the 46 expected in the
             // store.
             static_cast<QSlider*>(slider)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         },
         "wideAwakeThermalC", qint64(46), sliderAt(46), [](Rig& r) { r.wideAwake.setThermalCutoffC(50); }, nullptr,
         sliderAt(50)},
        {"battery floor between two steps", Tab::wideAwake, "floorSlider", {},
         [](QWidget* slider) { static_cast<QSlider*>(slider)->setValue(22); }, "wideAwakeFloor", qint64(20),
         sliderAt(20), [](Rig& r) { r.wideAwake.setBatteryFloor(30); }, nullptr, sliderAt(30)},
        {"backups", Tab::wideAwake, "backupRow", {}, flip, "wideAwakeDuringBackup", true, {},
         [](Rig& r) { r.wideAwake.setDuringBackup(false); }, nullptr, switchOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so no case depends on what an earlier one wrote.
        Rig rig;
        // The sliders and the backup row can be used only once the setup is done, and the backup
        // row only in automatic mode. In the same way the comet rows show only with the animation
        // on and the comet style picked, which the next two lines arrange.
        rig.configure(WideAwake::Mode::automatic);
        rig.alerts.setChargeGlow(true);
        rig.alerts.setChargeAnimationStyle(ChargeAnimationStyle::comet);
        if (c.arrange) c.arrange(rig);
        MenuBarSettingsView view(rig.services());
        view.selectTab(c.tab);
        QWidget* control = view.pane()->findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr);
        c.use(control);
        // Read from the store by key, not through the settings object, so a wrong key or a value
        // stored as another kind is caught.
        EXPECT_EQ(storedAs(rig.defaults, c.key, c.stored), c.stored);
        if (c.afterUse) {
            EXPECT_TRUE(c.afterUse(control)) << "the control shows what was stored";
        }
        // `control` was found before this change and is used again after it. The pane must
        // therefore update its widgets in place; building them anew would leave this pointer
        // dangling.
        c.change(rig);
        QWidget* shown = c.shownIn ? view.pane()->findChild<QWidget*>(c.shownIn) : control;
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(c.shows(shown)) << "the control follows the setting";
    }
}

TEST(MenuBarSettingsView, MetricTilesFollowTapSequences) {
    Rig rig;
    rig.settings.setMetrics({});
    MenuBarSettingsView view(rig.services());
    view.selectTab(MenuBarSettingsView::Tab::menuBar);
    auto* pane = paneOf<MenuBarPane>(view);
    ASSERT_NE(pane, nullptr);
    // The tiles stand in the order of allMetrics(), so a metric's place in that list is also its
    // tile's index.
    auto tile = [&](Metric metric) { return pane->tiles()[MenuBarSettings::allMetrics().indexOf(metric)]; };

    tile(Metric::Power)->click();
    EXPECT_EQ(rig.settings.metrics(), QList<Metric>{Metric::Power});
    tile(Metric::Power)->click();
    EXPECT_TRUE(rig.settings.metrics().isEmpty()) << "tapped again, removed";
    EXPECT_EQ(pane->hint()->text(), "choose up to 2");

    tile(Metric::Percentage)->click();
    tile(Metric::Health)->click();
    EXPECT_EQ(rig.settings.metrics(), (QList<Metric>{Metric::Percentage, Metric::Health}));
    EXPECT_EQ(pane->hint()->text(), QString::fromUtf8("2 selected — tap one to swap"));
    EXPECT_FALSE(tile(Metric::Time)->isEnabled()) << "locked";
    // Two metrics are the most that can be chosen, so the rest are disabled, and a click on a
    // disabled button does nothing.
    tile(Metric::Time)->click();
    EXPECT_EQ(rig.settings.metrics().size(), 2) << "a locked tile adds nothing";
    tile(Metric::Percentage)->click();
    EXPECT_TRUE(tile(Metric::Time)->isEnabled()) << "unlocked once one is removed";

    rig.settings.setSmart(true);
    EXPECT_EQ(pane->hint()->text(), "Smart mode is overriding these");
    EXPECT_EQ(pane->hint()->color(), SystemColors::orange);
    // Health was left after Percentage was taken out, and a new choice goes to the end, which
    // gives Health, then Time. Smart mode changes the hint but does not lock the tiles.
    tile(Metric::Time)->click();
    EXPECT_EQ(rig.settings.metrics(), (QList<Metric>{Metric::Health, Metric::Time})) << "tiles still work";
}

TEST(MenuBarSettingsView, SwatchesBindToTheSelectedStylesColour) {
    Rig rig;
    rig.alerts.setChargeGlow(true);
    rig.alerts.setChargeAnimationStyle(ChargeAnimationStyle::comet);
    // The two styles start with different colours, 1 and 3, so the checked swatch tells which of
    // the two settings the row is bound to.
    rig.alerts.setChargeGlowColor(1);
    rig.alerts.setSingularityColor(3);
    MenuBarSettingsView view(rig.services());
    view.selectTab(MenuBarSettingsView::Tab::animation);
    auto* pane = paneOf<AnimationPane>(view);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->swatches()[1]->isChecked());
    pane->swatches()[4]->click();
    EXPECT_EQ(rig.alerts.chargeGlowColor(), 4);
    EXPECT_EQ(rig.alerts.singularityColor(), 3) << "the other style keeps its colour";

    pane->stylePicker()->button(1)->click();
    EXPECT_EQ(rig.alerts.chargeAnimationStyle(), ChargeAnimationStyle::singularity);
    EXPECT_TRUE(pane->swatches()[3]->isChecked()) << "the selection moves to the singularity's colour";
    // isHidden() reports whether the part itself was hidden. The window is never shown in this
    // test, so isVisible() would be false for every part and prove nothing.
    EXPECT_TRUE(pane->named("cometRows")->isHidden());
    EXPECT_TRUE(pane->named("backdropPart")->isHidden());
    pane->swatches()[0]->click();
    EXPECT_EQ(rig.alerts.singularityColor(), 0);
    EXPECT_EQ(rig.alerts.chargeGlowColor(), 4);

    // With the animation off, its whole group of options gives way to a note.
    rig.alerts.setChargeGlow(false);
    EXPECT_TRUE(pane->named("onPart")->isHidden());
    EXPECT_FALSE(pane->named("offNote")->isHidden());
}

TEST(MenuBarSettingsView, RestartRowShowsWhileTheLanguageDiffers) {
    Rig rig;
    MenuBarSettingsView view(rig.services());
    auto* pane = paneOf<GeneralPane>(view);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->restartRow()->isHidden()) << "opening shows no restart row";
    // Filling the picker and selecting the initial language must not look like a choice by the
    // user, or opening the window would apply a language.
    EXPECT_TRUE(rig.applied.isEmpty()) << "nothing applied on first display";
    // The indexes follow the list in services(): 0 is System, 1 is English and 2 is Deutsch.
    pane->languagePicker()->setCurrentIndex(2);
    EXPECT_FALSE(pane->restartRow()->isHidden());
    EXPECT_EQ(rig.applied, QStringList{"de"});
    pane->languagePicker()->setCurrentIndex(0);
    EXPECT_FALSE(pane->restartRow()->isHidden()) << "System differs from the initial English";
    pane->languagePicker()->setCurrentIndex(1);
    EXPECT_TRUE(pane->restartRow()->isHidden());
    // Going back to the initial language is applied like any other choice. Only the row goes away,
    // since there is nothing left to restart for.
    EXPECT_EQ(rig.applied, (QStringList{"de", "system", "en"}));
}

// A row that appears after the window was fitted gets its height: the open window grows by the
// restart row and shrinks back when it goes.
TEST(MenuBarSettingsView, TheOpenWindowFollowsTheRestartRow) {
    Rig rig;
    MenuBarSettingsView view(rig.services());
    // Lets show() run the layout and make the children visible without a window appearing on the
    // screen.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    view.fitToContent();
    auto* pane = paneOf<GeneralPane>(view);
    ASSERT_NE(pane, nullptr);
    // The height without the restart row, measured after the fit. The end of the test expects
    // exactly this value again.
    const int closedHeight = view.height();
    // Each level of the pane passes the change up in a queued layout request of its own.
    const auto settle = [] {
        // Handling one request can post the next one to the parent, so a single pass may stop
        // halfway up. 40 is an upper bound with room to spare, and passes with nothing queued do
        // nothing.
        for (int pass = 0; pass < 40; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };

    pane->languagePicker()->setCurrentIndex(2);
    settle();
    const QWidget* row = pane->restartRow();
    ASSERT_TRUE(row->isVisible());
    EXPECT_GE(row->height(), row->minimumSizeHint().height()) << "the row is not squeezed";
    // Compares with the height the layout asks for at the present width, so a window that grew by
    // too much fails as well as one that grew too little.
    EXPECT_EQ(view.height(), view.layout()->totalHeightForWidth(view.width())) << "the window takes the row's height";
    EXPECT_GT(view.height(), closedHeight);

    pane->languagePicker()->setCurrentIndex(1);
    settle();
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(view.height(), closedHeight);
    view.close();
}

TEST(MenuBarSettingsView, FahrenheitIsStoredAtOnceAndShownInTheWideAwakePane) {
    // Fixes the locale, since the labels below are compared as text and the decimal sign depends
    // on it.
    const ScopedLocale english(kEnglish);
    Rig rig;
    // Without a finished setup the pane shows its notice and hides the limits this test reads.
    rig.configure(WideAwake::Mode::automatic);
    MenuBarSettingsView view(rig.services());
    auto* general = paneOf<GeneralPane>(view);
    ASSERT_NE(general, nullptr);
    general->unitPicker()->button(1)->click();
    EXPECT_EQ(rig.defaults.text(MenuBarSettings::kTempUnitKey), "fahrenheit");
    view.selectTab(MenuBarSettingsView::Tab::wideAwake);
    auto* pane = paneOf<WideAwakePane>(view);
    ASSERT_NE(pane, nullptr);
    // The default cutoff of 45 degrees Celsius is 45 * 9 / 5 + 32 = 113 Fahrenheit. A no-break
    // space stands between the number and the unit.
    EXPECT_EQ(pane->hotLabel()->text(), QString::fromUtf8("113.0\u00a0°F"));
    // The slider works in Celsius whatever unit is shown: 40 is stored as 40, and only the label
    // turns it into 40 * 9 / 5 + 32 = 104.
    pane->hotSlider()->setValue(40);
    EXPECT_EQ(pane->hotLabel()->text(), QString::fromUtf8("104.0\u00a0°F"));
    EXPECT_EQ(rig.wideAwake.thermalCutoffC(), 40);
}

TEST(MenuBarSettingsView, WideAwakePaneShowsNoticeOrLimits) {
    const ScopedLocale english(kEnglish);
    Rig rig;
    MenuBarSettingsView view(rig.services());
    view.selectTab(MenuBarSettingsView::Tab::wideAwake);
    auto* pane = paneOf<WideAwakePane>(view);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->notice()->isHidden()) << "a fresh install shows the notice";
    EXPECT_TRUE(pane->limits()->isHidden());

    // 60 lies beyond the slider's upper end of 50. The label gives the stored value while the
    // slider can only stand at its end, so the two differ on purpose.
    rig.wideAwake.setBatteryFloor(60);
    rig.configure(WideAwake::Mode::automatic);
    EXPECT_TRUE(pane->notice()->isHidden()) << "finishing the setup shows the limits";
    EXPECT_EQ(pane->floorLabel()->text(), "60%");
    EXPECT_EQ(pane->floorSlider()->value(), 50) << "the slider sits at the nearest end";
    EXPECT_TRUE(pane->backupRow()->isEnabled());
    EXPECT_EQ(pane->backupRow()->isHidden(), Platform::backend() == Platform::Backend::Linux)
        << "Linux reports no backups, so the option could never act there";
    pane->floorSlider()->setValue(35);
    EXPECT_EQ(rig.wideAwake.batteryFloor(), 35);

    struct Case {
        WideAwake::Mode mode;
        bool enabled;
        QString detail;
    };
    const Case cases[] = {
        {WideAwake::Mode::automatic, true,
         QString::fromUtf8(
             "While a backup runs, keeps your laptop awake with the lid closed until it finishes. "
             "The same safety limits apply.")},
        {WideAwake::Mode::interactive, false,
         "Needs the automatic setup, so it can start without an authentication prompt."},
    };
    // Stored as on before the modes change. In interactive mode the row is disabled and explains
    // why, but its switch still shows the stored choice, so going back to automatic needs no new
    // click.
    rig.wideAwake.setDuringBackup(true);
    for (const Case& c : cases) {
        rig.wideAwake.setMode(c.mode);
        EXPECT_EQ(pane->backupRow()->isEnabled(), c.enabled);
        EXPECT_EQ(pane->backupRow()->detail()->text(), c.detail);
        EXPECT_TRUE(pane->backupRow()->toggle()->isChecked()) << "a stored choice stays as stored";
    }
}

// The pane, its notice and the panel's switch call the mode by one name in every language.
TEST(MenuBarSettingsView, TheWideAwakeTabAndNoticeUseThePanelsName) {
    for (const char* language : {"en", "de"}) {
        // The language is set before the view is made, so the texts of both the panel and the pane
        // are looked up in the same one.
        Localization::setLanguage(language);
        const QString panelName = localized("Lid Closed");
        Rig rig;
        MenuBarSettingsView view(rig.services());
        view.selectTab(MenuBarSettingsView::Tab::wideAwake);
        auto* pane = paneOf<WideAwakePane>(view);
        ASSERT_NE(pane, nullptr);
        QStringList notice;
        // The notice is built from several text widgets and the name may be in any of them, so
        // they are joined before the search.
        for (const auto* text : pane->notice()->findChildren<SettingsText*>()) notice.append(text->text());
        EXPECT_TRUE(notice.join(' ').contains(panelName)) << language << ": " << notice.join(" | ").toStdString();
        // Only the German tab title is compared with the panel's name. For English the test looks
        // at the notice alone.
        if (QString(language) == "de") {
            EXPECT_EQ(MenuBarSettingsView::tabTitle(MenuBarSettingsView::Tab::wideAwake), panelName);
        }
    }
    Localization::setLanguage(QString());
}

TEST(MenuBarSettingsView, LoginSwitchShowsTheRealStateAfterAChange) {
    Rig rig;
    MenuBarSettingsView view(rig.services());
    auto* pane = paneOf<GeneralPane>(view);
    ASSERT_NE(pane, nullptr);
    pane->loginRow()->toggle()->click();
    EXPECT_TRUE(rig.loginEnabled);
    EXPECT_TRUE(pane->loginRow()->toggle()->isChecked());
    pane->loginRow()->toggle()->click();
    // The second click has switched the login item off. The third one turns the switch on by
    // itself, the change is refused, and the switch has to go back to what readLoginEnabled still
    // reports.
    rig.loginRefuses = true;
    pane->loginRow()->toggle()->click();
    EXPECT_FALSE(pane->loginRow()->toggle()->isChecked()) << "a refused change leaves the switch off";
}

TEST(MenuBarSettingsView, VersionTextOfTheProductCard) {
    Rig rig;
    MenuBarSettingsView::Services services = rig.services();
    // Only this copy of the services loses its build number. The card then puts a question mark in
    // its place and keeps the version.
    services.build.reset();
    MenuBarSettingsView view(services);
    view.selectTab(MenuBarSettingsView::Tab::about);
    auto* pane = paneOf<AboutPane>(view);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->version()->text(), "v1.2 (?)");
}

// The processes of this machine as /proc lists them: pid, parent and command line. A process that
// has ended but was not yet reaped has no command line left, nor has one in the middle of an exec.
struct ListedProcess {
    qint32 pid = 0;
    qint32 parent = 0;
    QList<QByteArray> arguments;
};

// Empty when the process has no readable stat entry, as when it has already gone. A process that
// is listed but has no command line is returned with an empty argument list, and the restart test
// tells the two apart.
std::optional<ListedProcess> listedProcess(qint32 pid) {
    const auto stat = ProcFiles::readStat(QStringLiteral("/proc"), pid);
    if (!stat) return std::nullopt;
    const QByteArray cmdline =
        ProcFiles::readSmallFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).value_or("");
    QList<QByteArray> arguments = cmdline.split('\0');
    // The kernel ends each argument with a zero byte, so "sleep\0" and "0.1\0" split into "sleep",
    // "0.1" and an empty piece, dropped here. An empty command line splits into one empty piece
    // and becomes an empty list.
    if (!arguments.isEmpty() && arguments.last().isEmpty()) arguments.removeLast();
    return ListedProcess{pid, stat->ppid, arguments};
}

QList<ListedProcess> listedProcesses() {
    QList<ListedProcess> processes;
    for (const qint32 pid : ProcFiles::pids(QStringLiteral("/proc"))) {
        // A process can end between the listing and the reading of its files; it is then left out.
        if (auto process = listedProcess(pid)) processes.append(*process);
    }
    return processes;
}

// The restart, on a stand-in program whose path holds a space, a double quote, a command
// substitution and a backtick: it runs exactly once, only after the old process has gone, and no
// part of its path runs as a command.
TEST(MenuBarSettingsView, RelaunchStartsTheProgramOnceAfterTheOldProcessIsGone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/my \"app\" $(touch pwned) `touch pwned2`";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file name carries commands as well as the folder, each making a file of its own name, so
    // a leftover file shows which part of the path was run.
    const QString program = folder + "/stub `touch pwned3` $(touch pwned4)";
    const QString log = dir.path() + "/log";
    const QString marker = dir.path() + "/stopping";
    QFile stub(program);
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write(("#!/bin/sh\nif [ -e '" + marker + "' ]; then echo after >> '" + log + "'; else echo before >> '" +
                log + "'; fi\n")
                   .toUtf8());
    // Closed before the restart, since Linux refuses to execute a file that is still open for
    // writing.
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess old;
    old.start("/bin/sleep", {"30"});
    ASSERT_TRUE(old.waitForStarted());
    const QString workingDirectory = QDir::currentPath();
    // The restart inherits this folder, so a `touch` run by mistake would leave its file here,
    // where the checks at the end look for it. The folder is set back before the ASSERT, which may
    // leave the test.
    QDir::setCurrent(dir.path());
    const bool started = MenuBarSettingsView::startRelaunch(program, old.processId());
    QDir::setCurrent(workingDirectory);
    ASSERT_TRUE(started);

    // The restart's own shell, and its marker that it waits for the old process: a "sleep 0.1" of
    // its polling loop, which comes only after its first pause.
    constexpr int kRestartMilliseconds = 20000;
    qint32 shell = 0;
    const auto shellFound = [&] {
        for (const ListedProcess& process : listedProcesses()) {
            // The path has to appear as one whole argument, byte for byte, which also shows that
            // it reached the shell as an argument and not as part of the script's text.
            if (process.arguments.value(0) == "/bin/sh" && process.arguments.contains(QFile::encodeName(program)))
                shell = process.pid;
        }
        return shell != 0;
    };
    ASSERT_TRUE(waitFor(shellFound, kRestartMilliseconds)) << "no restart shell";
    const auto shellWaits = [&] {
        // One listing is used for the whole search, and it is taken anew at each try because every
        // pause of the loop is a new, short process.
        const QList<ListedProcess> processes = listedProcesses();
        return std::any_of(processes.cbegin(), processes.cend(), [&](const ListedProcess& process) {
            return process.parent == shell && process.arguments == QList<QByteArray>{"sleep", "0.1"};
        });
    };
    ASSERT_TRUE(waitFor(shellWaits, kRestartMilliseconds)) << "the restart never waited for the old process";
    EXPECT_FALSE(QFile::exists(log)) << "started while the old process ran";
    // Made before the kill, so a program started after the old process ended is sure to find it.
    // In the other order a quick restart could write "before" although it had waited properly.
    QFile(marker).open(QIODevice::WriteOnly);
    old.kill();
    // A killed child keeps its process id until its parent has collected it. This wait does that,
    // so the id really goes away for the shell that is watching it.
    old.waitForFinished();

    // The shell became the program (it starts it with exec), so its end is the start's end: once
    // the program has written its line, a process without a command line has ended (while the
    // shell turns into the program it has none for a moment too).
    const auto shellEnded = [&] {
        if (!QFile::exists(log)) return false;
        const auto process = listedProcess(shell);
        return !process || process->arguments.isEmpty();
    };
    ASSERT_TRUE(waitFor(shellEnded, kRestartMilliseconds)) << "the restarted program did not end";
    QFile result(log);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // Exactly one line: a second start would have added another, and a start too early would read
    // "before".
    EXPECT_EQ(result.readAll(), "after\n");
    // Looks in the folder the restart was started from, beside the program and in the tests' own
    // folder, the places a relative `touch` could have written to.
    for (const char* name : {"pwned", "pwned2", "pwned3", "pwned4"}) {
        EXPECT_FALSE(QFile::exists(dir.path() + "/" + name)) << name;
        EXPECT_FALSE(QFile::exists(folder + "/" + name)) << name;
        EXPECT_FALSE(QFile::exists(workingDirectory + "/" + name)) << name;
    }
}

TEST(MenuBarSettingsView, RelaunchQuitsAsTheUsersQuitEvenWhenTheStartFails) {
    bool quit = false;
    // The folder does not exist, so there is no program to start. The flag is read right after the
    // call with no event loop in between, so the quit has to be called before relaunch() returns.
    MenuBarSettingsView::relaunch(QDir::tempPath() + "/no such folder/brightwell", 1, [&] { quit = true; });
    EXPECT_TRUE(quit);
    EXPECT_TRUE(WindowCount::userRequestedQuit());
}

// The whole window as it opens: the tab row over the General pane, and the Animation pane with
// its segmented pickers and swatches.
TEST(MenuBarSettingsViewRender, WindowTabsAndPanes) {
    Rig rig;
    // The settings that change what is drawn are set here, so the pictures do not depend on the
    // defaults.
    rig.alerts.setChargeGlow(true);
    rig.alerts.setChargeAnimationStyle(ChargeAnimationStyle::comet);
    MenuBarSettingsView view(rig.services());
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    view.fitToContent();
    expectMatchesApproved(renderToImage(&view, 2), "windows/settings-general-dark@2x");
    view.selectTab(MenuBarSettingsView::Tab::animation);
    // The panes differ in height, so the window is fitted again after the change of tab. Otherwise
    // the picture would have the General pane's size.
    view.fitToContent();
    expectMatchesApproved(renderToImage(&view, 2), "windows/settings-animation-dark@2x");
    view.close();
}

// The product card stands on the pane's dark ground, so a light preview draws its name, version
// and tagline light as the dark window does, not black on the dark ground.
TEST(MenuBarSettingsView, TheAboutPanesProductTextsAreLightOnTheDarkGroundInEitherAppearance) {
    for (const Appearance look : {Appearance::Light, Appearance::Dark}) {
        Rig rig;
        MenuBarSettingsView view(rig.services(), MenuBarSettingsView::PreviewPane::about);
        ViewAppearance::set(&view, look);
        view.render(1);
        auto* about = view.findChild<AboutPane*>();
        ASSERT_NE(about, nullptr);
        const QList<SettingsText*> texts = about->findChildren<SettingsText*>();
        int productTexts = 0;
        for (const SettingsText* text : texts) {
            // Keeps the product name, the version and the tagline, which is known by the word
            // "battery". Other texts on the pane may have any colour.
            if (text->text() != "Brightwell" && text->objectName() != "versionText" && !text->text().contains("battery"))
                continue;
            ++productTexts;
            // A colour may differ between light and dark, so it is resolved for the appearance the
            // text widget really has before its lightness is measured.
            EXPECT_GT(text->color().resolve(ViewAppearance::of(text)).lightnessF(), 0.5)
                << text->text().toStdString() << (look == Appearance::Light ? " (light)" : " (dark)");
        }
        // Guards the filter above: if a text were reworded and no longer matched, the loop would
        // skip it and its colour would go unchecked.
        EXPECT_EQ(productTexts, 3);
        view.close();
    }
}

TEST(MenuBarSettingsView, ReduceMotionNoteOnlyForTheSingularity) {
    Rig rig;
    rig.alerts.setChargeGlow(true);
    for (bool reduce : {false, true}) {
        for (auto style : {ChargeAnimationStyle::comet, ChargeAnimationStyle::singularity}) {
            rig.alerts.setChargeAnimationStyle(style);
            MenuBarSettingsView::Services services = rig.services();
            // Replaces the Rig's fixed answer of false for this view alone. The view is made anew
            // for each of the four combinations, so the answer and the style are in place when it
            // opens.
            services.reduceMotion = [reduce] { return reduce; };
            MenuBarSettingsView view(services);
            view.selectTab(MenuBarSettingsView::Tab::animation);
            auto* pane = paneOf<AnimationPane>(view);
            ASSERT_NE(pane, nullptr);
            // Of the four combinations only reduced motion with the singularity shows the note.
            // The comet never does, whatever the motion setting.
            EXPECT_EQ(!pane->named("motionNote")->isHidden(), reduce && style == ChargeAnimationStyle::singularity)
                << reduce << " " << static_cast<int>(style);
        }
    }
}
