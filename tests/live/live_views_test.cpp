#include "alerts/notch_stage.h"
#include "alerts/notch_stage_view.h"
#include "alerts/sticky_alert.h"
#include "app/app_services.h"
#include "app/panel_look.h"
#include "app/settings_window.h"
#include "battery/battery_monitor.h"
#include "battery/timeline_store.h"
#include "live_harness.h"
#include "panel/arrow_backdrop_view.h"
#include "panel/menu_panel_controller.h"
#include "panel/panel_window.h"
#include "panel/popover_view.h"
#include "panel/tab_page.h"
#include "panel/tab_scroll_view.h"
#include "platform/clock.h"
#include "platform/desktop_color_scheme.h"
#include "platform/running_apps.h"
#include "power/keep_awake.h"
#include "power/wide_awake_rig.h"
#include "settings/alert_settings.h"
#include "tabs/awake_question.h"
#include "tabs/battery_details_card.h"
#include "tabs/battery_timeline_card.h"
#include "tabs/charge_hold_notice.h"
#include "tabs/devices_overview_card_view.h"
#include "tabs/keep_awake_card.h"
#include "tabs/keep_awake_segmented_control.h"
#include "ui/keyboard_button.h"
#include "ui/panel_switch.h"
#include "ui/symbols.h"
#include "ui/view_appearance.h"
#include "windows/general_pane.h"
#include "windows/launch_window.h"
#include "windows/menu_bar_settings_view.h"
#include "windows/onboarding_view.h"
#include "windows/segmented_picker.h"
#include "windows/star_prompt_view.h"
#include "windows/whats_new_release.h"
#include "windows/whats_new_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QComboBox>
#include <QKeyEvent>
#include <QUuid>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

using namespace Live;
using Tab = PopoverView::Tab;
using SettingsTab = MenuBarSettingsView::Tab;

// The platform must read the copied laptop from the first test on.
[[maybe_unused]] const SimLaptop& kLaptop = SimLaptop::shared();

AppServices& app() {
    return AppServices::shared();
}

// The battery in `state`, read by the program's monitor and shown by whatever listens to it.
void readBattery(const BatteryState& state) {
    SimLaptop::shared().write(state);
    app().monitor()->refresh(QStringLiteral("live view"));
    pump();
}

QString tabName(Tab tab) {
    return PopoverView::englishTitle(tab);
}

// The desktop's colour scheme as its settings portal announces it, and the panel's look that
// follows it.
struct Desktop {
    DesktopColorScheme scheme{QDBusConnection(QStringLiteral("no-bus"))};
    PanelLook panelLook{scheme};

    void switchTo(Appearance look) { scheme.takePortalValue(look == Appearance::Dark ? 1U : 2U); }
};

Desktop& desktop() {
    static auto* shared = new Desktop;
    return *shared;
}

// The panel as the status item opens it: the container's root view in the panel window, 400
// wide, in the given look, the tab's page in its scroll view. One that follows the desktop opens
// on a desktop in that look and keeps following it. Its tabs take "now" from a clock stopped at
// `moment`, so a panel built later for the same moment shows the same ages and time axes.
class OpenPanel {
public:
    explicit OpenPanel(Tab tab, Appearance look = Appearance::Light, bool followsDesktop = false,
                       Date moment = Date::now())
        : clock_(moment) {
        std::unique_ptr<PopoverView> view = app().rootView(store_, &clock_);
        if (followsDesktop) {
            desktop().switchTo(look);
            desktop().panelLook.follow(view.get());
        } else {
            view->setAppearance(look);
        }
        controller_.present(std::move(view), PanelAnchor::fixed(QRect(900, 0, 24, 24)));
        panel_ = controller_.panel();
        if (panel_ == nullptr) return;
        if (followsDesktop) desktop().panelLook.follow(panel_);
        root_ = panel_->findChild<PopoverView*>();
        if (root_ != nullptr) root_->selectTab(tab);
        settle(panel_);
    }
    ~OpenPanel() {
        controller_.close();
        pump();
        store_.removePersistentDomain();
    }

    bool isOpen() const { return panel_ != nullptr && root_ != nullptr && page() != nullptr; }
    Date moment() const { return clock_.now(); }
    PopoverView* root() const { return root_; }
    // What the panel window draws behind the root view.
    ArrowBackdropView* backdrop() const { return panel_->findChild<ArrowBackdropView*>(); }
    // The shown tab's scroll view and its content as the scroll view lays it out.
    TabScrollView* page() const {
        if (root_ == nullptr) return nullptr;
        for (TabScrollView* view : root_->findChildren<TabScrollView*>()) {
            if (view->isVisible()) return view;
        }
        return nullptr;
    }
    QWidget* content() const { return page()->widget(); }
    QImage picture() const { return renderToImage(content(), 1); }
    template <typename T>
    T* find(const QString& name) const {
        return content()->findChild<T*>(name);
    }

private:
    ManualClock clock_;
    Defaults store_ = Defaults::suite("live-panel-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    MenuPanelController controller_;
    QPointer<PanelWindow> panel_;
    QPointer<PopoverView> root_;
};

// The live panel's page after a change, against its own layout and a panel opened afresh in the
// live one's look, at the live one's moment: built seconds later (more in the checking build),
// it would otherwise show other ages ("Updated 3 min ago" for "2 min") and another time axis.
// The fresh panel takes the live one's place, so the live one is done with afterwards.
void expectLikeAFreshPanel(const OpenPanel& live, Tab tab, const QString& what) {
    expectSoundLayout(live.content(), what);
    const QImage shown = live.picture();
    OpenPanel fresh(tab, ViewAppearance::of(live.root()), false, live.moment());
    ASSERT_TRUE(fresh.isOpen()) << what.toStdString();
    expectSamePicture(shown, fresh.picture(), what);
}

// What happens to an open panel: it opens on `before` in `look` (following the desktop, or not),
// then `change` runs, after which the panel is in `lookAfter`.
struct PanelChange {
    QString name;
    BatteryState before;
    Appearance look;
    std::function<void(OpenPanel&)> change;
    bool followsDesktop = false;
    std::optional<Appearance> lookAfter = std::nullopt;
};

QString lookName(Appearance look) {
    return look == Appearance::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

QList<PanelChange> panelChanges() {
    QList<PanelChange> changes;
    for (const BatteryState& state : kAllStates) {
        changes.append({QStringLiteral("on battery, then ") + state.name, kOnBattery, Appearance::Light,
                        [state](OpenPanel&) { readBattery(state); }});
    }
    for (Appearance to : {Appearance::Dark, Appearance::Light}) {
        const Appearance from = to == Appearance::Dark ? Appearance::Light : Appearance::Dark;
        changes.append({QStringLiteral("begins charging, then switched to ") + lookName(to), kOnBattery, from,
                        [to](OpenPanel& panel) {
                            readBattery(kCharging);
                            panel.root()->setAppearance(to);
                        },
                        false, to});
        changes.append({QStringLiteral("charging, then the desktop switches to ") + lookName(to), kCharging,
                        from, [to](OpenPanel&) { desktop().switchTo(to); }, true, to});
    }
    return changes;
}

TEST(LivePanel, EveryTabFollowsEachChangeWhileOpen) {
    for (Tab tab : PopoverView::tabOrder()) {
        for (const PanelChange& change : panelChanges()) {
            const QString what = tabName(tab) + " tab, " + change.name;
            readBattery(change.before);
            OpenPanel live(tab, change.look, change.followsDesktop);
            ASSERT_TRUE(live.isOpen()) << what.toStdString();
            change.change(live);
            settle(live.content());
            if (change.lookAfter) {
                EXPECT_EQ(ViewAppearance::of(live.root()), *change.lookAfter) << what.toStdString();
            }
            if (change.lookAfter && change.followsDesktop) {
                EXPECT_EQ(ViewAppearance::of(live.backdrop()), *change.lookAfter)
                    << what.toStdString() << ", behind";
            }
            expectLikeAFreshPanel(live, tab, what);
        }
    }
    readBattery(kOnBattery);
}

// The Power tab's switches, each clicked on and off again with the mouse, on battery and plugged in.
TEST(LivePanel, EveryPowerSwitchMovesAndTheTabKeepsItsRows) {
    const char* const names[] = {
        "smart-alerts-switch", "switch-charge-protect", "switch-low-predictive", "sticky-low",
        "notification-center", "switch-heat",           "switch-sleep-drain",    "switch-capacity-warning",
        "switch-device-low",   "device-sticky",         "switch-fully-charged",
    };
    for (const BatteryState& state : {kOnBattery, kHeld}) {
        readBattery(state);
        for (const char* name : names) {
            for (int click = 1; click <= 2; ++click) {
                const QString what =
                    QStringLiteral("Power tab %1, %2 clicked %3 time(s)").arg(state.name, name).arg(click);
                OpenPanel live(Tab::Charge);
                ASSERT_TRUE(live.isOpen()) << what.toStdString();
                auto* toggle = live.find<PanelSwitch>(name);
                ASSERT_NE(toggle, nullptr) << what.toStdString();
                if (!toggle->isVisibleTo(live.content()) || !toggle->isEnabled()) continue;
                // Scrolled into the panel first, as a user does: a press outside the panel closes it.
                live.page()->ensureWidgetVisible(toggle);
                settle(live.content());
                const bool before = toggle->isChecked();
                clickWithMouse(toggle);
                settle(live.content());
                ASSERT_TRUE(live.isOpen()) << what.toStdString() << ": the click closed the panel";
                EXPECT_NE(toggle->isChecked(), before) << what.toStdString();
                EXPECT_EQ(toggle->knobProgress(), toggle->isChecked() ? 1.0 : 0.0) << what.toStdString();
                expectLikeAFreshPanel(live, Tab::Charge, what);
            }
        }
    }
    readBattery(kOnBattery);
}

// --- The settings window ---

// The settings window as the footer's button opens it, on the container's services; effects that
// leave the window (the charge animation, a restart, a browser) do nothing here.
MenuBarSettingsView::Services settingsServices() {
    MenuBarSettingsView::Services services =
        SettingsWindow::services(app().menuBar(), app().monitor(), app().alerts(), app().wideAwake());
    services.playChargeAnimation = [] {};
    services.relaunch = [] {};
    services.openUrl = [](const QUrl&) {};
    return services;
}

std::unique_ptr<MenuBarSettingsView> openSettings(SettingsTab tab) {
    auto view = std::make_unique<MenuBarSettingsView>(settingsServices());
    view->setWindowFlag(Qt::Window);
    view->show();
    view->selectTab(tab);
    settle(view.get());
    return view;
}

void expectLikeAFreshWindow(MenuBarSettingsView& live, SettingsTab tab, const QString& what) {
    expectSoundLayout(&live, what);
    const QImage shown = renderToImage(&live, 1);
    const auto fresh = openSettings(tab);
    expectSamePicture(shown, renderToImage(fresh.get(), 1), what);
}

// Every control that shows or hides rows or flips a switch, on every tab, clicked with the mouse
// and clicked back.
TEST(LiveSettings, EveryPaneKeepsItsRowsThroughEachClick) {
    for (SettingsTab tab : MenuBarSettingsView::allTabs()) {
        const auto live = openSettings(tab);
        QList<QAbstractButton*> controls;
        for (auto* toggle : live->pane()->findChildren<PanelSwitch*>()) controls.append(toggle);
        for (auto* picker : live->pane()->findChildren<SegmentedPicker*>()) {
            for (int i = 0; picker->button(i) != nullptr; ++i) controls.append(picker->button(i));
        }
        for (QAbstractButton* control : controls) {
            for (int click = 1; click <= 2; ++click) {
                const QString what = QStringLiteral("%1 pane, %2 \"%3\" clicked %4 time(s)")
                                         .arg(MenuBarSettingsView::tabTitle(tab),
                                              control->metaObject()->className(), control->text())
                                         .arg(click);
                if (!control->isVisibleTo(live.get()) || !control->isEnabled()) continue;
                clickWithMouse(control);
                settle(live.get());
                if (auto* toggle = qobject_cast<PanelSwitch*>(control)) {
                    EXPECT_EQ(toggle->knobProgress(), toggle->isChecked() ? 1.0 : 0.0) << what.toStdString();
                }
                expectLikeAFreshWindow(*live, tab, what);
            }
        }
    }
}

// Choosing another language reveals the restart row, choosing the running one hides it again, and
// the window follows each time.
TEST(LiveSettings, ChoosingALanguageRevealsTheRestartRowAtItsHeight) {
    const auto live = openSettings(SettingsTab::general);
    auto* general = live->pane()->findChild<GeneralPane*>();
    ASSERT_NE(general, nullptr);
    QComboBox* picker = general->languagePicker();
    const int running = picker->currentIndex();
    const int other = running == 0 ? 1 : 0;
    const int heightBefore = live->height();

    picker->setCurrentIndex(other);
    settle(live.get());
    ASSERT_TRUE(general->restartRow()->isVisible());
    expectSoundLayout(live.get(), "language chosen");
    EXPECT_GT(live->height(), heightBefore) << "the window grows by the restart row";

    picker->setCurrentIndex(running);
    settle(live.get());
    EXPECT_FALSE(general->restartRow()->isVisible());
    expectLikeAFreshWindow(*live, SettingsTab::general, "language chosen back");
    EXPECT_EQ(live->height(), heightBefore);
}

// --- Names for assistive tools ---

QString describeControl(const QWidget* widget) {
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) text += " \"" + widget->objectName() + "\"";
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        button && !button->text().isEmpty())
        text += " showing \"" + button->text() + "\"";
    const QRect box(widget->mapTo(widget->window(), QPoint()), widget->size());
    return text + QStringLiteral(" at %1,%2").arg(box.x()).arg(box.y());
}

// Whether `widget` itself takes the left button: its own handlers keep a press (tried at its
// middle and near its corners) or a release, where Qt's pass them on to the parent. The release
// lies outside the widget, so nothing is clicked.
bool takesMousePresses(QWidget* widget) {
    if (widget->testAttribute(Qt::WA_TransparentForMouseEvents) || widget->rect().isEmpty()) return false;
    const QRectF box = QRectF(widget->rect()).adjusted(1, 1, -1, -1);
    QObject* handler = widget;  // QObject::event is public: the widget's own handlers, unpropagated
    const auto kept = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        event.setAccepted(true);
        handler->event(&event);
        return event.isAccepted();
    };
    for (const QPointF at :
         {box.center(), box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
        if (kept(QEvent::MouseButtonPress, at, Qt::LeftButton)) return true;
    }
    return kept(QEvent::MouseButtonRelease, QPointF(-1, -1), Qt::NoButton);
}

// Widgets that take a press only to move the frameless window they make up: the window manager
// moves a window by the keyboard too.
bool movesItsWindow(const QWidget* widget) {
    return qobject_cast<const LaunchWindow*>(widget) != nullptr ||
           qobject_cast<const AwakeQuestionView*>(widget) != nullptr;
}

// Every visible control under `root` an assistive tool cannot name: a button, or a widget that
// takes the keyboard focus or shows the pointing hand, with no accessible name; every visible
// widget that takes the mouse's presses but is neither a button nor reached by the keyboard; and
// any widget named by a symbol's id ("bolt.fill") where a user reads words.
QStringList namingFaults(QWidget* root, const QString& where) {
    QStringList faults;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible()) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        const QString name =
            accessible != nullptr ? accessible->text(QAccessible::Name).trimmed() : QString();
        const bool control =
            qobject_cast<QAbstractButton*>(widget) != nullptr ||
            (widget->focusPolicy() & Qt::TabFocus) != 0 ||
            (widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor);
        if (control && name.isEmpty()) faults.append(where + ": " + describeControl(widget) + " has no name");
        // Qt's scroll bars and sliders are controls assistive tools know; the keys scroll their view.
        const bool reachable = qobject_cast<QAbstractButton*>(widget) != nullptr ||
                               qobject_cast<QAbstractSlider*>(widget) != nullptr ||
                               (widget->focusPolicy() & Qt::TabFocus) != 0;
        if (!reachable && !movesItsWindow(widget) && takesMousePresses(widget))
            faults.append(where + ": " + describeControl(widget) + " takes the mouse but not the keyboard");
        if (!name.isEmpty() && Symbols::exists(name))
            faults.append(where + ": " + describeControl(widget) + " is named by the symbol \"" + name +
                          "\"");
    }
    return faults;
}

// A launch window around `view`, as its controller shows it.
QStringList launchWindowFaults(QWidget* view, const QSize& size, bool closeControl, const QString& where) {
    LaunchWindow window(view, size, {QStringLiteral("test"), where, closeControl});
    window.show();
    settle(&window);
    return namingFaults(&window, where);
}

// Every tab of the panel in each battery state, every settings pane, the launch windows and the
// alert card.
TEST(AccessibleNames, EveryControlOfEveryWindowHasAName) {
    QStringList faults;
    for (const BatteryState& state : {kOnBattery, kCharging, kHeld, kNoBattery}) {
        readBattery(state);
        for (Tab tab : PopoverView::tabOrder()) {
            const OpenPanel panel(tab);
            ASSERT_TRUE(panel.isOpen());
            faults += namingFaults(panel.root(), tabName(tab) + " tab, " + state.name);
        }
    }
    readBattery(kOnBattery);
    for (SettingsTab tab : MenuBarSettingsView::allTabs()) {
        const auto window = openSettings(tab);
        faults += namingFaults(window.get(), MenuBarSettingsView::tabTitle(tab) + " pane");
    }
    for (qint64 step = 0; step <= OnboardingFlow::kLastStep; ++step) {
        faults += launchWindowFaults(new OnboardingView([] {}, step, true),
                                     QSize(OnboardingView::kWidth, OnboardingView::kHeight), true,
                                     QStringLiteral("onboarding step %1").arg(step));
    }
    Defaults defaults = Defaults::suite("live-names-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto release = WhatsNewRelease::lookup("0.3.29");
    ASSERT_NE(release, nullptr);
    auto* notes = new WhatsNewView(
        "0.3.29", *release, [] {}, false, [] {}, defaults);
    faults += launchWindowFaults(notes, QSize(560, 640), false, "what's new");
    auto* prompt =
        new StarPromptView([] {}, [] {}, RepositoryAddress::parse("https://example.org/kestrin/brightwell"),
                           LaunchWindow::kTitleBandHeight);
    faults += launchWindowFaults(prompt, QSize(440, 440), false, "star prompt");
    const auto showcaseRelease = WhatsNewRelease::lookup("0.4.0");
    ASSERT_NE(showcaseRelease, nullptr);
    auto* showcase = new WhatsNewView(
        "0.4.0", *showcaseRelease, [] {}, true, [] {}, defaults, {false, [] {}});
    faults += launchWindowFaults(showcase, QSize(840, 640), false, "what's new showcase");
    defaults.removePersistentDomain();

    for (const AwakeAlert& question : {KeepAwakeCard::setupAlert(QStringLiteral("45 °C"), 20),
                                       KeepAwakeCard::safetyNetAlert(QStringLiteral("45 °C"), 15, false)}) {
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        auto* view = new AwakeQuestionView(question, &window);
        window.resize(view->size());
        window.show();
        settle(&window);
        faults += namingFaults(&window, "lid-closed question \"" + question.message + "\"");
    }

    NotchStage stage;
    const StickyAlert low{StickyAlert::Tone::low,   18,           22,          "About 22m left",
                          "Something draws power.", std::nullopt, std::nullopt};
    stage.setCard(low.card());
    stage.setSticky(low);
    stage.setFace(IslandFace::card);
    NotchStageView island(stage, {});
    island.resize(480, 263);
    island.show();
    settle(&island);
    faults += namingFaults(&island, "alert card");

    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

// --- The keyboard ---

// A window as its owner opens it, with the keyboard on its content, and what its buttons did.
struct OpenWindow {
    std::unique_ptr<QWidget> window;
    std::function<QString()> outcome;
};

// Shows `window`, makes it the active one and puts the keyboard on `focus`, as the owners do.
void openWithKeyboardOn(QWidget* window, QWidget* focus) {
    window->show();
    window->activateWindow();
    QDeadlineTimer deadline(3000);
    while (QApplication::activeWindow() != window && !deadline.hasExpired()) pump(10);
    focus->setFocus(Qt::ActiveWindowFocusReason);
    pump();
}

// A key pressed and released on the widget with the keyboard's focus.
void typeKey(Qt::Key key) {
    QPointer<QWidget> target = QApplication::focusWidget();
    ASSERT_FALSE(target.isNull()) << "nothing has the keyboard";
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ")
                         : key == Qt::Key_Tab ? QStringLiteral("\t")
                                              : QStringLiteral("\r");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    if (target.isNull()) return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
    pump(10);
}

QString focusName() {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus->accessibleName() : QStringLiteral("(nothing)");
}

// A launch window around `view` as its controller opens it, the keyboard on the view.
std::unique_ptr<QWidget> launchWindow(QWidget* view, const QSize& size, bool closeControl) {
    auto window = std::make_unique<LaunchWindow>(
        view, size, LaunchWindow::Options{QStringLiteral("test"), QString(), closeControl});
    window->present();
    openWithKeyboardOn(window.get(), view);
    return window;
}

struct KeyboardWindow {
    QString name;
    std::function<OpenWindow()> open;
    // The buttons in the order Tab goes round from where the window opens, each with what
    // pressing it does.
    QList<std::pair<QString, QString>> stops;
};

// A panel view in a window of its own, the keyboard on the window, and what its controls did.
template <typename View>
OpenWindow panelViewWindow(View* view, std::function<QString()> outcome) {
    auto window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(view);
    window->resize(400, window->sizeHint().height());
    openWithKeyboardOn(window.get(), window.get());
    return OpenWindow{std::move(window), std::move(outcome)};
}

// The stay-awake card's two controllers on fakes, running as `setUp` leaves them, and what the
// card's controls did to them: the running mode and its minutes, then the questions it asked.
struct AwakeControllers {
    WideAwakeRig rig;
    FakeDisplayAwake display;
    KeepAwake keep{display, rig.scheduler, rig.clock};
    std::unique_ptr<WideAwake> wide = rig.make();
    QStringList asked;

    QString outcome() const {
        QString state = QStringLiteral("off");
        if (keep.active()) state = QStringLiteral("screen %1").arg(keep.selectedMinutes());
        if (wide->active()) state = QStringLiteral("lid %1").arg(wide->selectedMinutes());
        return asked.isEmpty() ? state : state + ", asked " + asked.join(", ");
    }
};

std::function<OpenWindow()> keepAwakeCardWindow(std::function<void(AwakeControllers&)> setUp) {
    return [setUp] {
        auto controllers = std::make_shared<AwakeControllers>();
        setUp(*controllers);
        auto* card = new KeepAwakeCard(&controllers->keep, controllers->wide.get());
        card->setAlertPresenter([controllers](const AwakeAlert& alert) {
            controllers->asked.append(alert.message);
            return -1;  // closed unanswered
        });
        return panelViewWindow(card, [controllers] { return controllers->outcome(); });
    };
}

// The panel's painted controls, each a button over the drawing: the stay-awake switch, its
// durations and the safety net's information, the History range, the hold notice's link, the
// health line that opens the details and the devices card.
QList<KeyboardWindow> panelControlWindows() {
    QList<KeyboardWindow> windows;
    windows.append({"stay-awake switch",
                    [] {
                        auto done = std::make_shared<QStringList>();
                        auto* control = new KeepAwakeSegmentedControl();
                        control->onSelect = [done](OptionalAwakeMode mode) {
                            done->append(KeepAwakeSegmentedControl::title(mode));
                        };
                        return panelViewWindow(control, [done] { return done->join(", "); });
                    },
                    {{"Off", "Off"}, {"Screen", "Screen"}, {"Lid Closed", "Lid Closed"}}});

    const QString setupQuestion = KeepAwakeCard::setupAlert(QString(), 0).message;
    windows.append({"stay-awake card, the screen kept awake for 45 minutes",
                    keepAwakeCardWindow([](AwakeControllers& c) { c.keep.start(45); }),
                    {{"Off", "off"},
                     {"Screen", "screen 0"},
                     {"Lid Closed", "off, asked " + setupQuestion},
                     {"Until off", "screen 0"},
                     {"30m", "screen 30"},
                     {"1h", "screen 60"},
                     {"2h", "screen 120"}}});
    windows.append({"stay-awake card, awake with the lid closed for 45 minutes",
                    keepAwakeCardWindow([](AwakeControllers& c) {
                        c.wide->configure(WideAwake::Mode::interactive);
                        c.wide->start(45);
                    }),
                    {{"Off", "off"},
                     {"Screen", "screen 0"},
                     {"Lid Closed", "lid 0"},
                     {"Until off", "lid 0"},
                     {"1h", "lid 60"},
                     {"2h", "lid 120"},
                     {"4h", "lid 240"},
                     {KeepAwakeCard::safetyTooltip(),
                      "lid 45, asked " + KeepAwakeCard::safetyNetAlert(QString(), 0, false).message}}});

    windows.append({"History range",
                    [] {
                        struct Timeline : RunningApps {
                            QList<RunningApp> sample(std::optional<double>) override { return {}; }
                            QTemporaryDir folder;
                            ManualClock clock{Date::now()};
                            TimelineStore store{folder.filePath("timeline.jsonl"), clock, *this};
                            Defaults settings = Defaults::suite(
                                "live-range-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
                            ~Timeline() override { settings.removePersistentDomain(); }
                        };
                        auto timeline = std::make_shared<Timeline>();
                        auto* card = new BatteryTimelineCard(timeline->store, timeline->settings);
                        return panelViewWindow(card, [timeline] {
                            return timeline->settings.text(BatteryTimelineCard::kRangeKey).value_or("unset");
                        });
                    },
                    {{"24 h", "day"}, {"7 days", "week"}}});

    windows.append(
        {"charge-hold notice",
         [] {
             auto done = std::make_shared<QStringList>();
             auto* notice = new ChargeHoldNotice(SettingsLink{QStringLiteral("settings://battery")});
             notice->open = [done](const SettingsLink& link) { done->append("opened " + link.url); };
             return panelViewWindow(notice, [done] { return done->join(", "); });
         },
         {{"Battery Settings…", "opened settings://battery"}}});

    windows.append({"battery details",
                    [] {
                        auto done = std::make_shared<QStringList>();
                        auto* card = new BatteryDetailsCard();
                        card->onToggle = [done] { done->append("toggled"); };
                        return panelViewWindow(card, [done] { return done->join(", "); });
                    },
                    {{"Battery details", "toggled"}}});

    windows.append({"devices card",
                    [] {
                        auto done = std::make_shared<QStringList>();
                        const QList<DevicesOverviewCardView::Item> items{
                            {"phone", "Phone", "iphone", 63, false, Date::now()},
                            {"pods", "Pods", "airpods.pro", 40, false, Date::now()}};
                        auto* card = new DevicesOverviewCardView(items, [done] { done->append("opened"); });
                        return panelViewWindow(card, [done] { return done->join(", "); });
                    },
                    {{"Your devices", "opened"}}});
    return windows;
}

QList<KeyboardWindow> keyboardWindows() {
    QList<KeyboardWindow> windows;
    windows.append({"onboarding, second step",
                    [] {
                        auto done = std::make_shared<QStringList>();
                        auto* view =
                            new OnboardingView([done] { done->append("finished"); }, std::nullopt, true);
                        view->advance();
                        auto window =
                            launchWindow(view, QSize(OnboardingView::kWidth, OnboardingView::kHeight), true);
                        QObject::connect(static_cast<LaunchWindow*>(window.get()),
                                         &LaunchWindow::closeRequested, [done] { done->append("closed"); });
                        QPointer<OnboardingView> shown = view;
                        return OpenWindow{std::move(window), [done, shown] {
                                              if (!done->isEmpty() || shown.isNull()) return done->join(", ");
                                              return QStringLiteral("step %1").arg(shown->flow().step);
                                          }};
                    },
                    {{"Skip", "finished"}, {"Back", "step 0"}, {"Continue", "step 2"}, {"Close", "closed"}}});

    const auto listed = [](const QString& version, WhatsNewView::ShowcaseHooks hooks = {}) {
        return [version, hooks] {
            auto done = std::make_shared<QStringList>();
            // A store of its own, where the banner shows, removed with the window.
            const std::shared_ptr<Defaults> defaults(
                new Defaults(
                    Defaults::suite("live-keys-" + QUuid::createUuid().toString(QUuid::WithoutBraces))),
                [](Defaults* store) {
                    store->removePersistentDomain();
                    delete store;
                });
            WhatsNewView::ShowcaseHooks played = hooks;
            played.play = [done] { done->append("played"); };
            auto* view = new WhatsNewView(
                version, *WhatsNewRelease::lookup(version), [done] { done->append("closed"); }, false,
                [done] { done->append("starred"); }, *defaults, played);
            auto window = launchWindow(view, view->fittingSize().toSize(), false);
            return OpenWindow{std::move(window), [done, defaults] { return done->join(", "); }};
        };
    };
    windows.append({"what's new with the star banner",
                    listed("0.3.28"),
                    {{"Star on GitHub", "starred"}, {"Got it", "closed"}}});
    windows.append({"what's new showcase",
                    listed("0.4.0"),
                    {{"Play Singularity on your screen", "played"}, {"Got it", "closed"}}});

    windows.append(
        {"star prompt",
         [] {
             auto done = std::make_shared<QStringList>();
             auto* view =
                 new StarPromptView([done] { done->append("starred"); }, [done] { done->append("not now"); },
                                    RepositoryAddress::parse("https://example.org/kestrin/brightwell"));
             return OpenWindow{launchWindow(view, view->sizeHint(), false),
                               [done] { return done->join(", "); }};
         },
         {{"Star kestrin / brightwell", "starred"}, {"Star on GitHub", "starred"}, {"Not now", "not now"}}});

    const AwakeAlert question = KeepAwakeCard::setupAlert(QStringLiteral("45 °C"), 20);
    QList<std::pair<QString, QString>> answers;
    for (qsizetype i = 0; i < question.buttons.size(); ++i)
        answers.append({question.buttons[i], QStringLiteral("answer %1").arg(i)});
    windows.append({"lid-closed question",
                    [question] {
                        auto done = std::make_shared<QStringList>();
                        auto window =
                            std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
                        auto* view = new AwakeQuestionView(question, window.get());
                        window->resize(view->size());
                        QObject::connect(view, &AwakeQuestionView::answered, [done](int index) {
                            done->append(QStringLiteral("answer %1").arg(index));
                        });
                        openWithKeyboardOn(window.get(), view);
                        return OpenWindow{std::move(window), [done] { return done->join(", "); }};
                    },
                    answers});
    windows += panelControlWindows();
    return windows;
}

// The windows the keyboard drives, the panel's painted controls among them, as assistive tools
// and the keyboard meet them.
TEST(AccessibleNames, EveryWindowTheKeyboardDrivesNamesItsControls) {
    QStringList faults;
    for (const KeyboardWindow& row : keyboardWindows()) {
        const OpenWindow opened = row.open();
        faults += namingFaults(opened.window.get(), row.name);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

// Every button drawn in a launch window, the lid-closed question or the panel: Tab goes round them
// all in order, showing the focus ring only then (never on the one a window opens with), and presses
// nothing; Space, Return and Enter each press the one Tab reached.
TEST(KeyboardReach, TabGoesRoundEveryButtonAndTheKeysPressIt) {
    const Qt::Key keys[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter};
    for (const KeyboardWindow& row : keyboardWindows()) {
        QStringList expected;
        for (const auto& stop : row.stops) expected.append(stop.first);
        {
            const OpenWindow opened = row.open();
            const QString before = opened.outcome();
            const QWidget* opening = QApplication::focusWidget();
            ASSERT_NE(opening, nullptr) << row.name.toStdString();
            QStringList reached;
            QList<const QWidget*> seen{opening};
            if (const auto* button = qobject_cast<const KeyboardButton*>(opening)) {
                reached.append(button->accessibleName());
                EXPECT_FALSE(button->showsFocusRing()) << row.name.toStdString() << ": no ring before a key";
            }
            // Round once: until the focus is back where it was.
            for (int tab = 0; tab < 20; ++tab) {
                typeKey(Qt::Key_Tab);
                if (seen.contains(QApplication::focusWidget())) break;
                seen.append(QApplication::focusWidget());
                if (const auto* button = qobject_cast<const QAbstractButton*>(QApplication::focusWidget())) {
                    reached.append(button->accessibleName());
                    if (const auto* drawn = qobject_cast<const KeyboardButton*>(button)) {
                        EXPECT_TRUE(drawn->showsFocusRing())
                            << row.name.toStdString() << ", " << focusName().toStdString();
                    }
                }
            }
            EXPECT_EQ(reached, expected) << row.name.toStdString();
            EXPECT_EQ(opened.outcome(), before) << row.name.toStdString() << ": Tab presses nothing";
        }
        for (const auto& [name, effect] : row.stops) {
            for (const Qt::Key key : keys) {
                const OpenWindow opened = row.open();
                for (int tab = 0; tab < 20 && focusName() != name; ++tab) typeKey(Qt::Key_Tab);
                ASSERT_EQ(focusName(), name) << row.name.toStdString();
                typeKey(key);
                EXPECT_EQ(opened.outcome(), effect)
                    << row.name.toStdString() << ", " << name.toStdString() << " pressed by key " << key;
            }
        }
    }
}

}  // namespace
