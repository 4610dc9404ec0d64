/*
 * Keeps a battery item in the desktop's status area and opens a panel from it. install() makes the
 * item, prepares the panel and connects the signals; changes to the reading, the settings or the
 * awake states queue a renderLabel(), which must pass a redraw cap. Health ticks, wakes and screen
 * changes go through ensureVisible(), which replaces an item its host no longer shows. A click
 * reaches togglePopover() and the menu's entry showPanel(), and both open through openPanel().
 * These paths share the drawn values, the miss count and the last close time.
 */
#include "app/status_item_controller.h"

#include "app/app_services.h"
#include "app/panel_look.h"
#include "app/settings_window.h"
#include "battery/battery_monitor.h"
#include "menubar/menu_bar_image.h"
#include "menubar/menu_bar_label.h"
#include "menubar/tray_icon.h"
#include "panel/menu_panel_controller.h"
#include "panel/popover_footer.h"
#include "panel/panel_window.h"
#include "panel/popover_view.h"
#include "panel/refresh_coordinator.h"
#include "platform/clock.h"
#include "platform/desktop_color_scheme.h"
#include "platform/localization.h"
#include "platform/panel_theme.h"
#include "platform/platform.h"
#include "platform/power_events.h"
#include "power/keep_awake.h"
#include "power/wide_awake.h"
#include "settings/alert_settings.h"
#include "settings/menu_bar_settings.h"
#include "ui/app_appearance.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// How long each opening of the panel takes to reach the screen
// (QT_LOGGING_RULES="app.brightwell.panel.timing.debug=true"; tools/measure/reopen.sh reads it).
Q_LOGGING_CATEGORY(lcPanelTiming, "app.brightwell.panel.timing", QtInfoMsg)

// A click on the item: when it came, and the processor time of the process then.
struct Click {
    QElapsedTimer since;
    std::clock_t processor = 0;

    static Click now() {
        Click click;
        click.since.start();
        click.processor = std::clock();
        return click;
    }
};

// Writes how long after `click` the panel's first frame after showing was done, and the processor
// time (every thread) spent meanwhile: the window draws the frame and hands it to the window
// system while it handles its expose event.
class FirstFrameTimer : public QObject {
public:
    // The window is the parent, so a timer whose frame never comes is deleted along with it.
    FirstFrameTimer(QWindow* window, Click click) : QObject(window), click_(click) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets the event go on to the window, which still has to draw.
        if (event->type() != QEvent::Expose) return false;
        // One expose is enough: later ones belong to repaints, not to the opening.
        watched->removeEventFilter(this);
        // The filter runs before the window handles the event. A zero timer fires once control is
        // back in the event loop, when the frame has been drawn.
        QTimer::singleShot(0, this, [this] {
            qCDebug(lcPanelTiming, "panel shown %.1f ms after the click, %.1f ms of processor time",
                    click_.since.nsecsElapsed() / 1e6,
                    1000.0 * static_cast<double>(std::clock() - click_.processor) / CLOCKS_PER_SEC);
            deleteLater();
        });
        return false;
    }

private:
    Click click_;
};

void timeFirstFrame(const PanelWindow* panel, const Click& click) {
    // windowHandle() is null until the widget has a native window, and then there is nothing to
    // watch.
    if (!lcPanelTiming().isDebugEnabled() || !panel || !panel->windowHandle()) return;
    // The panel's window outlives an opening: one closed before its frame was drawn must not
    // report the next opening's frame as its own.
    static QPointer<FirstFrameTimer> pending;
    // The pointer is null when the last timer has finished and deleted itself; deleting null does
    // nothing.
    delete pending.data();
    pending = new FirstFrameTimer(panel->windowHandle(), click);
}

const char* trueFalse(bool value) {
    return value ? "true" : "false";
}

// The desktop's palette, where a desktop gives one (not on the offscreen platform of the tests).
std::optional<bool> desktopPaletteIsDark() {
    constexpr int kDarkBelowLightness = 128;
    const QString platform = QGuiApplication::platformName();
    // No value means "no opinion", which differs from false, "the palette is light".
    if (platform.isEmpty() || platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal"))
        return std::nullopt;
    // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < kDarkBelowLightness;
}

// Whole seconds, fractions cut off.
qint64 wholeSeconds(double seconds) {
    // Cuts toward zero: 59.9 gives 59 and -0.5 gives 0.
    return static_cast<qint64>(std::trunc(seconds));
}

}  // namespace

// --- Switches and rules ---

StatusItemController::Switches StatusItemController::Switches::fromArguments(const QStringList& arguments) {
    Switches switches;
    switches.rescueWidth = arguments.contains(QStringLiteral("--rescuewidth"));
    switches.testIconLoss = arguments.contains(QStringLiteral("--testiconloss"));
    // The icon-loss test turns the diagnostics on by itself, so its run also gets the "[qa]" lines
    // and the diagnostic health interval.
    switches.diagnostics = switches.testIconLoss || arguments.contains(QStringLiteral("--energylog"));
    return switches;
}

double StatusItemController::itemLength(double imageWidth) {
    // Rounded up so a fractional width is not cut off, and held at the baseline so a narrow
    // picture does not shrink the item below it.
    return std::max(kBaselineLength, std::ceil(imageWidth + kLabelPadding));
}

bool StatusItemController::shouldApplyLength(double currentLength, double wantedLength) {
    // A difference equal to the tolerance still counts as the same length, which spares the host a
    // resize for rounding noise.
    return std::abs(wantedLength - currentLength) > kLengthTolerance;
}

bool StatusItemController::needsResync(std::optional<qint64> drawnPercent,
                                       std::optional<qint64> readingPercent) {
    // Without a reading there is nothing to correct. With one, an empty drawn value counts as
    // different: nothing drawn against 80 needs a resync, 80 against 80 does not.
    if (!readingPercent) return false;
    return drawnPercent != readingPercent;
}

bool StatusItemController::shouldRebuild(bool alive, bool forced, int missesBefore) {
    if (alive) return false;
    // An unforced check forgives the first miss: 0 earlier misses give false, 1 gives true. A
    // forced check rebuilds at once.
    return forced || missesBefore >= 1;
}

QString StatusItemController::toolTipTitle(const QString& percentText) {
    if (percentText.isEmpty()) return kAccessibilityLabel;
    return kAccessibilityLabel + " " + percentText;
}

bool StatusItemController::hostDrawsLabel() const {
    if (services_.menuBar) {
        // A stored choice wins whether it is true or false; the host's traits decide only when
        // nothing is stored.
        if (const std::optional<bool> chosen = services_.menuBar->defaults().boolean(kTextLabelKey)) return *chosen;
    }
    return services_.hostTraits.value_or(StatusHostTraits::session()).drawsLabel;
}

// --- Construction ---

StatusItemController::Services StatusItemController::applicationServices() {
    AppServices& container = AppServices::shared();
    // The clock, scheduler, status bar, colour scheme and panel theme are left unset here, so the
    // accessors below fall back to the shared ones.
    Services services;
    services.monitor = container.monitor();
    services.menuBar = container.menuBar();
    services.keepAwake = container.keepAwake();
    services.wideAwake = container.wideAwake();
    services.alerts = container.alerts();
    services.coordinator = container.coordinator();
    services.rootView = [] {
        return std::unique_ptr<QWidget>(AppServices::shared().rootView(Defaults::standard()));
    };
    services.openSettings = [] { SettingsWindow::open(); };
    services.quit = [] { PopoverFooter::quit(); };
    services.switches = Switches::fromArguments(QCoreApplication::arguments());
    return services;
}

StatusItemController& StatusItemController::shared() {
    // Held by a pointer that is never deleted, so no destructor runs among the statics at exit,
    // when Qt's objects may already be gone.
    static StatusItemController* controller = new StatusItemController(applicationServices());
    return *controller;
}

// colorScheme() reads services_, so services_ must be declared ahead of panelLook_: members are
// initialised in the order of their declaration.
StatusItemController::StatusItemController(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      panelController_(std::make_unique<MenuPanelController>()),
      panelLook_(new PanelLook(colorScheme(), this)) {}

StatusItemController::~StatusItemController() = default;

// This accessor and the four after it return the injected object if there is one, else the
// process's own. Use them rather than the services_ fields, which may be null.
const Clock& StatusItemController::clock() const {
    return services_.clock ? *services_.clock : Clock::system();
}

Scheduler& StatusItemController::scheduler() const {
    return services_.scheduler ? *services_.scheduler : Scheduler::main();
}

StatusBar& StatusItemController::statusBar() const {
    return services_.statusBar ? *services_.statusBar : StatusBar::system();
}

DesktopColorScheme& StatusItemController::colorScheme() const {
    return services_.colorScheme ? *services_.colorScheme : DesktopColorScheme::shared();
}

PanelTheme& StatusItemController::panelTheme() const {
    return services_.panelTheme ? *services_.panelTheme : PanelTheme::shared();
}

void StatusItemController::diagnostic(const QString& line) const {
    if (!services_.switches.diagnostics) return;
    std::fputs(("[qa] " + line + "\n").toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// --- Installation ---

void StatusItemController::install() {
    // A second run would connect every signal again and start a second health timer.
    if (installed_) return;
    installed_ = true;
    createStatusItem();
    // The stable panel is built now and shown once, invisibly, so the first opening is immediate.
    if (services_.rootView && MenuPanelController::usesStablePanel() && !panelController_->panel()) {
        panelController_->buildStablePanel(makeRootView());
        followPanelLook();
    }
    if (statusItem_) panelController_->warmUp(anchor());
    // A handler that is already set is left alone. The QPointer turns the call into nothing once
    // the panel controller is gone, as the coordinator may outlive it.
    if (services_.coordinator && !services_.coordinator->onTabChange) {
        services_.coordinator->onTabChange =
            [panel = QPointer<MenuPanelController>(panelController_.get())](RefreshTab) {
                if (panel) panel->tabDidChange();
            };
    }
    observeSystem();
    watchLabel();
    // The wait gives the host time to take the item in; if it is alive by then, noticeIfUnseen()
    // does nothing.
    scheduler().after(kFirstShowingSeconds, this, [this] { noticeIfUnseen(); });
    if (services_.switches.testIconLoss) {
        scheduler().after(kTestIconLossDelaySeconds, this, [this] {
            if (!statusItem_) return;
            // The object stays in statusItem_, so the health checks still have an item to ask and
            // can go through the same miss count and rebuild as after a real loss.
            statusItem_->removeFromStatusBar();
            std::fputs("[qa] status item forcibly removed\n", stderr);
        });
    }
}

void StatusItemController::createStatusItem() {
    if (statusItem_) return;
    statusItem_ = statusBar().makeItem(kAutosaveName, kAccessibilityLabel);
    // With the rescue switch this length stays, because renderLabel() then skips applyLength().
    statusItem_->setLength(services_.switches.rescueWidth ? kRescueLength : kBaselineLength);
    statusItem_->setVisible(true);
    statusItem_->setToolTip(kAccessibilityLabel, QString());
    // Where a menu would take the left click, none is attached, so that the click can still toggle
    // the panel.
    if (!services_.hostTraits.value_or(StatusHostTraits::session()).menuTakesLeftClick)
        statusItem_->setMenu(menuEntries());
    connect(statusItem_.get(), &StatusItem::activated, this,
            [this](std::optional<QPoint> position) { togglePopover(position); });
    // The menu's entry opens the panel beside the item the menu was opened on.
    connect(statusItem_.get(), &StatusItem::menuOpened, this,
            [this](std::optional<QPoint> position) { noteClick(position); });
    connect(statusItem_.get(), &StatusItem::aliveChanged, this,
            [this](bool alive) { diagnostic(QStringLiteral("status item shown=%1").arg(trueFalse(alive))); });
    // Queued, so the redraw runs after the item has finished emitting the signal rather than
    // inside it.
    connect(statusItem_.get(), &StatusItem::groundChanged, this, &StatusItemController::redrawIfAppearanceChanged,
            Qt::QueuedConnection);
    // The new item shows nothing yet. If the redraw cap holds back the draw below, resyncLabel()
    // must not take the old item's percentage for this one's.
    drawnPercent_.reset();
    renderLabel();
}

QList<StatusMenuEntry> StatusItemController::menuEntries() {
    // The host may keep the entries longer than this object lives, so the action checks a guarded
    // pointer instead of capturing `this`.
    const QPointer<StatusItemController> self(this);
    QList<StatusMenuEntry> entries;
    entries.append({localized("Open Brightwell"), [self] {
                        if (self) self->showPanel();
                    }});
    if (services_.openSettings) entries.append({localized("Settings…"), services_.openSettings});
    if (services_.quit) {
        // The empty entry is added together with Quit, so a menu without Quit does not end in one.
        entries.append(StatusMenuEntry{});
        entries.append({localized("Quit"), services_.quit});
    }
    return entries;
}

void StatusItemController::dropStatusItem() {
    if (!statusItem_) return;
    statusItem_->removeFromStatusBar();
    statusItem_.reset();
}

void StatusItemController::observeSystem() {
    // A screen added, removed or rearranged may leave the item where no host shows it.
    const auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &StatusItemController::reassertSoon);
    };
    // Under a plain QCoreApplication, or with no application at all, the cast gives null and no
    // screens are watched.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
            watchScreen(screen);
            reassertSoon();
        });
        connect(app, &QGuiApplication::screenRemoved, this, &StatusItemController::reassertSoon);
        connect(app, &QGuiApplication::primaryScreenChanged, this, &StatusItemController::reassertSoon);
        // screenAdded does not report screens that are already there, so these are watched one by
        // one.
        for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    }
    // A wake of the machine or of the screen.
    std::unique_ptr<PowerEvents> events =
        services_.makePowerEvents ? services_.makePowerEvents() : Platform::makePowerEvents();
    events->startWakeSignals();
    // The parent is set before release() gives up the pointer, so the object has an owner
    // throughout.
    events->setParent(this);
    connect(events.release(), &PowerEvents::woke, this, &StatusItemController::reassertSoon);
    // The desktop or its panel turning light or dark.
    const auto redrawLater = [this] {
        QMetaObject::invokeMethod(this, &StatusItemController::redrawIfAppearanceChanged,
                                  Qt::QueuedConnection);
    };
    connect(&colorScheme(), &DesktopColorScheme::changed, this, redrawLater);
    connect(&panelTheme(), &PanelTheme::changed, this, redrawLater);

    const bool quick = services_.switches.diagnostics;
    // Diagnostic runs use their own interval and no tolerance, so their ticks come on time; normal
    // runs allow the timer some slack.
    healthTimer_ = scheduler().repeating(quick ? kDiagnosticHealthIntervalSeconds : kHealthIntervalSeconds,
                                         quick ? 0 : kHealthToleranceSeconds, this, [this] { healthTick(); });
}

void StatusItemController::watchLabel() {
    // Each source may be absent, and then it simply never triggers a draw. The draw reads the
    // sources afresh, so the signals need to carry no values.
    const auto render = [this] { scheduleRender(); };
    if (services_.monitor) {
        connect(services_.monitor, &BatteryMonitor::snapshotAboutToChange, this, render);
        connect(&services_.monitor->liveMenu(), &LiveValue::aboutToChange, this, render);
    }
    if (services_.menuBar) connect(services_.menuBar, &MenuBarSettings::willChange, this, render);
    if (services_.keepAwake) connect(services_.keepAwake, &KeepAwake::willChange, this, render);
    if (services_.wideAwake) connect(services_.wideAwake, &WideAwake::willChange, this, render);
    if (services_.alerts) connect(services_.alerts, &AlertSettings::willChange, this, render);
}

// --- Drawing ---

void StatusItemController::scheduleRender() {
    // Several changes in one pass of the event loop share a single queued draw; renderLabel()
    // clears the flag.
    if (renderPending_) return;
    renderPending_ = true;
    // The change signals come before the new values are in place; the draw runs after them.
    QMetaObject::invokeMethod(this, &StatusItemController::renderLabel, Qt::QueuedConnection);
}

std::optional<BatterySnapshot> StatusItemController::labelSnapshot() const {
    if (!services_.monitor) return std::nullopt;
    // A copy, so setting the power below leaves the monitor's own snapshot as it was.
    std::optional<BatterySnapshot> snapshot = services_.monitor->snapshot();
    if (!snapshot) return std::nullopt;
    // The power metric shows the menu bar's live watts; without them it falls back to V × A.
    const std::optional<LiveReading>& live = services_.monitor->liveMenu().reading();
    // Assigned in both cases: a wattage already in the copy must not pass for a live one when
    // there is no live reading.
    snapshot->livePowerW = live ? std::optional<double>(live->watts) : std::nullopt;
    return snapshot;
}

bool StatusItemController::isDark() const {
    // An injected appearance overrides every other source.
    if (services_.appearance) return services_.appearance() == Appearance::Dark;
    // An XEmbed tray's own background, where no setting tells, before the palette's guess.
    const std::optional<bool> ground = statusItem_ ? statusItem_->groundIsDark() : std::nullopt;
    return AppAppearance::statusArea(AppAppearance::applicationAppearance(),
                                     {panelTheme().prefersDark(), colorScheme().prefersDark(), ground,
                                      desktopPaletteIsDark()}) == Appearance::Dark;
}

// True only when the item is drawn on a ground whose tone no source tells. The palette does not
// count as an answer here, being a guess that isDark() makes do with.
bool StatusItemController::groundUnknown() const {
    if (services_.appearance || AppAppearance::applicationAppearance()) return false;
    if (panelTheme().prefersDark() || colorScheme().prefersDark()) return false;
    return statusItem_ && statusItem_->showsOnGround() && !statusItem_->groundIsDark();
}

void StatusItemController::renderLabel() {
    // Cleared before any early return; left set, it would make scheduleRender() ignore every later
    // change.
    renderPending_ = false;
    if (!statusItem_) return;

    // Direct calls and queued ones alike pass the cap, so a burst of signals cannot flood the host
    // with pictures.
    const RedrawCap::Decision decision = cap_.request(clock().now());
    if (decision.logStorm) {
        qCCritical(lcMenuBar, "menu-bar label: more than %ld draws in a second; dropping the extra",
                   static_cast<long>(RedrawCap::kMaxDraws));
    }
    if (decision.verdict == RedrawCap::Verdict::ScheduleTrailing) {
        // Under two seconds the main loop's delayed runs use a precise timer, so the trailing draw
        // lands at the window's end.
        scheduler().after(decision.trailingDelaySeconds, this, [this] {
            // The cap must hear that its trailing run has come before renderLabel() asks it again.
            // The draw then reads the current values, so the last state of a burst is the one
            // shown.
            cap_.trailingFired();
            renderLabel();
        });
    }
    // Any other verdict drops the request and leaves the item as it is.
    if (decision.verdict != RedrawCap::Verdict::Draw) return;
    renders_ += 1;

    const std::optional<BatterySnapshot> snapshot = labelSnapshot();
    const bool dark = isDark();
    // Kept for redrawIfAppearanceChanged(), which skips the draw while both values still hold.
    drawnDark_ = dark;
    drawnGroundUnknown_ = groundUnknown();
    MenuBarLabel label;
    label.snapshot = snapshot;
    label.settings = services_.menuBar;
    label.keepAwakeActive = (services_.keepAwake && services_.keepAwake->active()) ||
                            (services_.wideAwake && services_.wideAwake->active());
    // Without alert settings the label keeps its own default threshold.
    if (services_.alerts) label.lowThreshold = services_.alerts->lowThreshold();
    label.colorScheme = dark ? Appearance::Dark : Appearance::Light;
    const QImage image = label.render(mainScreenBackingScale());
    // No picture: the item keeps the one it shows and nothing below counts as drawn.
    if (image.isNull() || image.width() <= 0) return;
    // The host draws either the text beside a gauge, or the picture carries it: never both.
    const bool hostDrawsText = hostDrawsLabel();
    const QList<QImage> squares = TrayIcon{label, !hostDrawsText, drawnGroundUnknown_}.renderSet();
    if (squares.isEmpty()) return;

    statusItem_->setImage(image);
    statusItem_->setAccessibleDescription(label.accessibleDescription());
    statusItem_->setPictures(squares);
    statusItem_->setLabel(hostDrawsText ? label.plainText() : QString());
    // The image's width is in device pixels and the item's length is not: 88 pixels at a ratio of
    // 2 make 44.
    if (!services_.switches.rescueWidth) applyLength(image.width() / image.devicePixelRatio());
    logDrawnState(snapshot);
    const QString value = snapshot ? QString::number(snapshot->percent) + "%" : QString();
    statusItem_->setAccessibilityValue(value);
    const QString text = label.text();
    // The title already carries the percentage, so a label that reads just "80%" leaves the body
    // empty instead of repeating it.
    statusItem_->setToolTip(toolTipTitle(value), text == value ? QString() : text);
}

void StatusItemController::applyLength(double imageWidth) {
    const double wanted = itemLength(imageWidth);
    // Compared with the item's present length, so a redraw of the same width does not make the
    // status area lay itself out again.
    if (shouldApplyLength(statusItem_->length(), wanted)) statusItem_->setLength(wanted);
}

void StatusItemController::logDrawnState(const std::optional<BatterySnapshot>& snapshot) {
    if (!snapshot) {
        // Forgetting both values makes the next reading count as a first one: its percentage is
        // logged, its power state is not.
        drawnPercent_.reset();
        drawnPower_.reset();
        return;
    }
    if (drawnPercent_ != snapshot->percent) {
        const std::optional<Date> readAt = services_.monitor ? services_.monitor->lastReadAt() : std::nullopt;
        // -1 stands for an unknown age, when the monitor has no time of its last read.
        const qint64 age = readAt ? wholeSeconds(clock().now().secondsSince(*readAt)) : -1;
        qCInfo(lcMenuBar, "menu bar shows %ld%% (read %ld s ago)", static_cast<long>(snapshot->percent),
               static_cast<long>(age));
    }
    drawnPercent_ = snapshot->percent;
    const QString power = BatteryMonitor::powerStateText(*snapshot);
    // The first state after launch, or after a draw without a reading, is not a change.
    if (drawnPower_ && *drawnPower_ != power) qCInfo(lcMenuBar, "menu bar shows %s", qUtf8Printable(power));
    drawnPower_ = power;
}

void StatusItemController::redrawIfAppearanceChanged() {
    if (!statusItem_) return;
    // Before the first draw drawnDark_ is empty, so the test fails and the label is drawn.
    if (drawnDark_ && *drawnDark_ == isDark() && drawnGroundUnknown_ == groundUnknown()) return;
    renderLabel();
}

// --- Keeping the item ---

void StatusItemController::ensureVisible(bool force) {
    // A missing item is made anew without counting a miss, since it has had no chance to be shown
    // yet.
    if (!statusItem_) {
        createStatusItem();
        return;
    }
    if (!statusItem_->isVisible()) statusItem_->setVisible(true);
    const bool alive = statusItem_->isAlive();
    diagnostic(QStringLiteral("ensureVisible: alive=%1 force=%2 misses=%3")
                   .arg(trueFalse(alive), trueFalse(force))
                   .arg(misses_));
    // Decided from the count before this miss is added. Two unforced checks on a lost item go: 0
    // misses, no rebuild, count 1; then 1 miss, rebuild, count back to 0.
    const bool rebuild = shouldRebuild(alive, force, misses_);
    // Ask the host again, so the next check sees its current answer.
    statusItem_->verify();
    if (alive) {
        misses_ = 0;
        // Once the item has been seen alive, a later loss may be announced again.
        noticedUnseen_ = false;
        return;
    }
    misses_ += 1;
    if (!rebuild) return;
    // Comes before the drop, because the notice asks the old item why it is absent.
    noticeIfUnseen();
    misses_ = 0;
    rebuilds_ += 1;
    diagnostic(QStringLiteral("rebuilding status item"));
    dropStatusItem();
    createStatusItem();
}

void StatusItemController::healthTick() {
    // First, so that the resync at the end draws on an item that may just have been rebuilt.
    ensureVisible(false);
    if (services_.monitor) services_.monitor->refreshIfStale(kStaleReadingSeconds);
    resyncLabel();
}

void StatusItemController::resyncLabel() {
    const std::optional<BatterySnapshot> snapshot =
        services_.monitor ? services_.monitor->snapshot() : std::nullopt;
    // The comparison only decides whether to log. The redraw below runs either way, as other parts
    // of the label can be out of date while the percentage matches.
    if (snapshot && needsResync(drawnPercent_, snapshot->percent)) {
        qCInfo(lcMenuBar, "menu-bar label resynced: showed %ld%%, battery %ld%%",
               static_cast<long>(drawnPercent_.value_or(-1)), static_cast<long>(snapshot->percent));
    }
    renderLabel();
}

void StatusItemController::reassertSoon() {
    // The delay lets the desktop settle after a wake or a screen change. The check is forced, so
    // an item found lost is rebuilt without the usual second miss.
    scheduler().after(kReassertDelaySeconds, this, [this] {
        ensureVisible(true);
        renderLabel();
    });
}

void StatusItemController::noticeIfUnseen() {
    // One notice for each loss: the flag stays set until ensureVisible() finds the item alive.
    if (noticedUnseen_ || (statusItem_ && statusItem_->isAlive())) return;
    noticedUnseen_ = true;
    const bool refused = statusItem_ && statusItem_->absence() == StatusItem::Absence::leftOutByHost;
    const QString& notice = refused ? kItemRefusedNotice : kNoStatusAreaNotice;
    if (services_.notice) {
        services_.notice(notice);
        return;
    }
    std::fputs((notice + "\n").toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// --- The panel ---

std::optional<QPoint> StatusItemController::pointOnScreens(QPoint reported, const QRect& screens) {
    // std::clamp needs its lower bound not above the upper one, which an empty rectangle would
    // break.
    if (screens.isEmpty()) return std::nullopt;
    // QRect's right and bottom are inclusive: on screens spanning x 0 to 1919, a reported 5000
    // becomes 1919.
    return QPoint(std::clamp(reported.x(), screens.left(), screens.right()),
                  std::clamp(reported.y(), screens.top(), screens.bottom()));
}

void StatusItemController::noteClick(std::optional<QPoint> position) {
    // A host that gives no position leaves the last known click in place, and the panel opens
    // there.
    if (!position) return;
    QRect screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens |= screen->geometry();
    if (const std::optional<QPoint> point = pointOnScreens(*position, screens)) lastClick_ = point;
}

PanelAnchor StatusItemController::anchor() const {
    // The host tells where the item was clicked; before any click the item is taken to sit at the
    // top right of the main screen, where most desktops keep their status area.
    return PanelAnchor{[click = lastClick_]() -> std::optional<QRect> {
        if (click) return QRect(*click, QSize(1, 1));
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return std::nullopt;
        const QRect area = screen->availableGeometry();
        return QRect(QPoint(area.right(), area.top()), QSize(1, 1));
    }};
}

bool StatusItemController::isPanelShown() const {
    return panelController_->isShown();
}

void StatusItemController::togglePopover(std::optional<QPoint> position) {
    const bool shown = isPanelShown();
    diagnostic(QStringLiteral("toggle: shown=%1").arg(trueFalse(shown)));
    if (shown) {
        panelController_->close();
        return;
    }
    // A click arriving this soon after a close is taken as part of that close; without the check,
    // a click that dismissed the panel would open it again.
    if (lastCloseAt_ && clock().now().secondsSince(*lastCloseAt_) < kReopenSwallowSeconds) {
        diagnostic(QStringLiteral("toggle: swallowed re-open right after close"));
        return;
    }
    noteClick(position);
    openPanel();
}

void StatusItemController::showPanel() {
    // The menu's entry only opens: it does not close a shown panel, and the swallow interval does
    // not apply to it.
    if (isPanelShown()) return;
    openPanel();
}

void StatusItemController::markCoordinatorOpen() {
    if (services_.coordinator)
        services_.coordinator->markOpened(PopoverView::refreshTab(PopoverView::initialTab()));
}

void StatusItemController::openPanel() {
    // Taken first, so the measured time includes the visibility check and any building of the
    // view.
    const Click click = Click::now();
    ensureVisible(false);
    if (!statusItem_) return;
    // The panel controller may call back later, so the handler holds a guarded pointer and does
    // nothing once this object is gone.
    panelController_->onClose = [self = QPointer<StatusItemController>(this)] {
        if (self) self->panelDidClose();
    };
    if (!services_.rootView) return;
    if (MenuPanelController::usesStablePanel()) {
        markCoordinatorOpen();
        // The stable panel keeps its root view; a new one is only built when there is no panel yet.
        panelController_->present(panelController_->panel() ? nullptr : makeRootView(), anchor());
        followPanelLook();
        timeFirstFrame(panelController_->panel(), click);
        return;
    }
    // Without a stable panel, each opening gets a newly built root view.
    panelController_->present(makeRootView(), anchor());
    followPanelLook();
    markCoordinatorOpen();
    timeFirstFrame(panelController_->panel(), click);
}

// The panel takes the desktop's light or dark and follows it while open, and, on the stable path,
// between openings: its root view from the start, and the window around it (its backdrop) once
// built.
std::unique_ptr<QWidget> StatusItemController::makeRootView() {
    // services_.rootView must be set, as calling an empty std::function throws; both callers check
    // it first.
    std::unique_ptr<QWidget> root = services_.rootView();
    panelLook_->follow(root.get());
    return root;
}

void StatusItemController::followPanelLook() {
    // There may be no panel yet, and then there is nothing to follow.
    if (PanelWindow* panel = panelController_->panel()) panelLook_->follow(panel);
}

void StatusItemController::panelDidClose() {
    if (services_.coordinator) services_.coordinator->markClosed();
    // togglePopover() measures its swallow interval from this moment, so both must use the same
    // clock().
    lastCloseAt_ = clock().now();
}
