/*
 * Drives the real menu panel through launch, showing, tab changes and closing, and checks that one
 * window with one widget tree is kept throughout. Each scenario first notes the windows that
 * exist, so that newPanel can later pick out the controller's own panel. The tab viewports found
 * below its host are then remembered by address and compared after each step, which shows whether
 * the tree was reused or rebuilt. Waiting is done by running the event loop, because the panel's
 * changes may arrive through events. The scenarios run only when asked for on the command line and
 * when a status item comes alive.
 */
#include "app/app_services.h"
#include "app/status_item_controller.h"
#include "battery/energy_log.h"
#include "panel/arrow_backdrop_view.h"
#include "panel/hosting_view.h"
#include "panel/menu_panel_controller.h"
#include "panel/panel_geometry.h"
#include "panel/panel_window.h"
#include "panel/popover_view.h"
#include "panel/refresh_coordinator.h"
#include "platform/notification_center.h"
#include "platform/status_item.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QSet>

#include <cmath>
#include <functional>
#include <memory>

namespace SelfTest {

namespace {

constexpr double kViewportWidth = 368;
// Widths are whole numbers, so this admits 367, 368 and 369.
constexpr double kViewportWidthTolerance = 1.5;
constexpr double kViewportLeastHeight = 300;
constexpr qsizetype kTabViewports = 6;
constexpr double kPanelWidth = PanelGeometry::kPanelWidth;
constexpr double kPanelHeight = PanelGeometry::kStablePanelHeight;
// Half a unit: a whole-number size or position that is off by one already fails.
constexpr double kGeometryTolerance = 0.5;
// Longest wait for the panel to open or close; waitUntil returns as soon as the state is reached,
// so a quick run does not spend it.
constexpr double kScenarioWaitSeconds = 0.35;
constexpr double kWaitSeconds = 0.5;
constexpr int kPollMilliseconds = 10;
constexpr double kLiveItemWaitSeconds = 3;
// The five tab rows take turns, so each is used 20 times.
constexpr int kStressCycles = 100;
const QString kStressItemID = QStringLiteral("app.brightwell.selftest");
// The scroll exercise: a pane that can scroll this far is scrolled this far down, and a movement of
// at least the threshold counts.
constexpr int kScrollableOverflow = 40;
// Less than the required overflow of 40, so a pane standing at its top has room for the whole
// step.
constexpr int kScrollStep = 32;
constexpr int kScrollMovement = 1;

// The stable panel's scenarios run under "--teststablepanel", the stress scenario only with
// "--stresspanel" as well; each needs a host that shows status items.
bool stablePanelAsked() {
    return QCoreApplication::arguments().contains(QStringLiteral("--teststablepanel"));
}

// The stress option has no effect alone; the stable-panel option must be given too.
bool stressAsked() {
    return stablePanelAsked() && QCoreApplication::arguments().contains(QStringLiteral("--stresspanel"));
}

// Keeps handling events for the full time. One processEvents call returns as soon as nothing is
// pending, hence the loop; the remaining time is passed so that a busy queue does not run far past
// the end.
void runFor(double seconds) {
    const QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(deadline.remainingTime()));
}

// Runs the main loop until `condition` holds or `limitSeconds` pass, polling every 10 ms; the
// condition's value at the end.
bool waitUntil(const std::function<bool()>& condition, double limitSeconds) {
    const QDeadlineTimer deadline(static_cast<qint64>(limitSeconds * 1000));
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(
            QEventLoop::AllEvents,
            static_cast<int>(std::min<qint64>(kPollMilliseconds, deadline.remainingTime())));
    }
    return condition();
}

// The view itself when it hosts a root view, else the first host found depth-first below it.
HostingView* findHostingView(QWidget* view) {
    // Children that are no widgets arrive here as null and end the search on that branch.
    if (!view) return nullptr;
    if (auto* host = qobject_cast<HostingView*>(view)) return host;
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (HostingView* host = findHostingView(widget)) return host;
    }
    return nullptr;
}

// Polishes and lays out a widget before its children, since a parent's layout decides the sizes
// the children then work with. Hidden widgets are included, which lets a panel be measured before
// it is shown.
void layOut(QWidget* view) {
    if (!view) return;
    view->ensurePolished();
    if (view->layout()) view->layout()->activate();
    for (QObject* child : view->children()) layOut(qobject_cast<QWidget*>(child));
}

// Goes on below a scroll area that was found, so nested ones are listed too, after the one that
// holds them.
void collectScrollViews(QWidget* view, QList<QAbstractScrollArea*>& found) {
    if (!view) return;
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(view)) found.append(scroll);
    for (QObject* child : view->children()) collectScrollViews(qobject_cast<QWidget*>(child), found);
}

// The host's tab viewports: after laying the tree out, every scroll view below it (depth-first,
// the host first) about 368 wide and at least 300 high.
QList<QAbstractScrollArea*> tabViewports(HostingView* host) {
    QList<QAbstractScrollArea*> all;
    if (!host) return all;
    layOut(host);
    // Delivers layout requests still in the queue, for all widgets; without this the sizes read
    // below could be out of date.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    collectScrollViews(host, all);
    QList<QAbstractScrollArea*> viewports;
    for (QAbstractScrollArea* scroll : all) {
        if (std::abs(scroll->width() - kViewportWidth) < kViewportWidthTolerance &&
            scroll->height() >= kViewportLeastHeight)
            viewports.append(scroll);
    }
    return viewports;
}

using Identities = QSet<const QObject*>;

// Keeps addresses only. Two sets are equal when they hold the very same widgets, so a tree rebuilt
// with the same look does not match while the old one is alive.
Identities identities(const QList<QAbstractScrollArea*>& viewports) {
    Identities set;
    for (const QAbstractScrollArea* viewport : viewports) set.insert(viewport);
    return set;
}

// Taken before a scenario creates its controller, so that windows the application already had are
// not mistaken for the new panel.
Identities windowIdentities() {
    Identities set;
    for (const QWidget* window : QApplication::topLevelWidgets()) set.insert(window);
    return set;
}

// The first panel window that did not exist before, in the application's window order.
PanelWindow* newPanel(const Identities& before, bool visibleOnly) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* panel = qobject_cast<PanelWindow*>(window);
        if (!panel || before.contains(panel)) continue;
        if (visibleOnly && !panel->isVisible()) continue;
        return panel;
    }
    return nullptr;
}

// A widget clips what it holds to its bounds; it clips nothing of the root when every child lies
// inside them.
bool clipsNoDescendant(const QWidget* host) {
    for (const QObject* child : host->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && widget->isVisible() && !host->rect().contains(widget->geometry())) return false;
    }
    return true;
}

// The content has to be an ancestor of the host, as mapTo requires.
QRectF hostRectIn(const HostingView* host, const QWidget* content) {
    return QRectF(QPointF(host->mapTo(content, QPoint(0, 0))), QSizeF(host->size()));
}

QString typeName(const QObject* object) {
    return object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("nil");
}

// A status item of the scenario's own, once a host shows it; nothing without a host.
std::unique_ptr<StatusItem> liveStatusItem() {
    std::unique_ptr<StatusItem> item =
        StatusBar::system().makeItem(kStressItemID, QStringLiteral("Brightwell"));
    if (!waitUntil([&] { return item->isAlive(); }, kLiveItemWaitSeconds)) {
        item->removeFromStatusBar();
        return nullptr;
    }
    return item;
}

// Stands in for the status item's place on screen. The function inside is evaluated when the panel
// asks, and gives nothing without a screen. Qt's topRight is the last pixel inside the area: on
// one that starts at 0 and is 1920 wide, the 1 by 1 anchor sits at x = 1919.
PanelAnchor anchorAtTopRight() {
    return PanelAnchor{[]() -> std::optional<QRect> {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return std::nullopt;
        return QRect(screen->availableGeometry().topRight(), QSize(1, 1));
    }};
}

}  // namespace

// The stable panel prepared at launch, checked while ordered out, shown once and checked again,
// then ordered out from outside and closed.
void testStablePanelLaunch() {
    if (!stablePanelAsked()) return;
    // Noted before the item and the controller exist, so whatever they create counts as new.
    const Identities before = windowIdentities();
    std::unique_ptr<StatusItem> item = liveStatusItem();
    if (!item) {
        skip("stable panel launch checks", "no status-area host");
        return;
    }

    auto controller = std::make_unique<MenuPanelController>();
    // Builds the panel here only if the controller has not already prepared one, so there is a
    // single panel to find below.
    if (MenuPanelController::usesStablePanel() && !controller->panel())
        controller->buildStablePanel(AppServices::shared().rootView(Defaults::standard()));
    // Hidden panels have to be accepted here, as nothing has been shown yet.
    PanelWindow* prepared = newPanel(before, false);
    HostingView* host = prepared ? findHostingView(prepared->contentView()) : nullptr;
    if (!host) {
        check("stable panel prepares one attached hosting graph before first show", false);
        item->removeFromStatusBar();
        return;
    }
    check("stable panel is prepared while ordered out", !prepared->isVisible());
    check("stable host is window-attached before first show", host->window() == prepared);
    layOut(prepared->contentView());
    // The baseline for the comparison after the first show. The tree is laid out beforehand
    // because viewports are recognised by their size.
    const Identities preparedSet = identities(tabViewports(host));
    check("stable host pre-mounts all six tab viewports before first show",
          preparedSet.size() == kTabViewports, QString::number(preparedSet.size()) + " retained viewport(s)");

    controller->present(AppServices::shared().rootView(Defaults::standard()), anchorAtTopRight());
    // Asks for a visible panel this time. If present() had built another window, this would find
    // it and the comparison with the prepared one would fail.
    PanelWindow* shown = newPanel(before, true);
    QWidget* content = shown ? shown->contentView() : nullptr;
    HostingView* shownHost = content ? findHostingView(content) : nullptr;
    // The three branches report how far the panel could be inspected: no content, content without
    // a host, or both. The geometry and identity checks need both.
    if (!content) {
        check("panel creates one inspectable hosting surface", false);
    } else if (!shownHost) {
        QStringList types;
        for (const QObject* child : content->children()) {
            if (child->isWidgetType()) types << typeName(child);
        }
        check("panel uses an inspectable NSHostingView", false, SelfTestText::list(types));
    } else {
        check("first show reuses the launch-prepared panel and host", shown == prepared && shownHost == host);
        // Equality alone would also hold for two empty sets, so the check asks for the count of
        // six as well.
        const Identities shownSet = identities(tabViewports(shownHost));
        check("first show preserves every pre-mounted tab viewport identity",
              shownSet == preparedSet && shownSet.size() == kTabViewports,
              QString("prepared=%1, shown=%2").arg(preparedSet.size()).arg(shownSet.size()));
        const int sizing = static_cast<int>(shownHost->sizing());
        check("panel host creates no SwiftUI sizing constraints",
              shownHost->sizing() == HostingView::Sizing::None, "raw=" + QString::number(sizing));
        // A host that adds no margins of its own takes no room from its root.
        check("panel host contributes no SwiftUI safe-area geometry", shownHost->contentsMargins().isNull());
        // A host that is no window of its own cannot pass the root's window settings on to the panel.
        const int bridging = shownHost->isWindow() ? 1 : 0;
        check("panel host cannot bridge SwiftUI state into its window", bridging == 0,
              "raw=" + QString::number(bridging));

        layOut(content);
        const QRectF hostRect = hostRectIn(shownHost, content);
        QWidget* material = nullptr;
        // Searches direct children only. Together with the check that the host's parent is the
        // same content widget, this proves that the two are siblings.
        for (QObject* child : content->children()) {
            if (auto* backdrop = qobject_cast<ArrowBackdropView*>(child)) {
                material = backdrop;
                break;
            }
        }
        check("stable panel uses a plain shell above the material",
              !qobject_cast<ArrowBackdropView*>(content), typeName(content));
        const QString backdropText =
            material
                ? QString("%1(0x%2)").arg(typeName(material)).arg(reinterpret_cast<quintptr>(material), 0, 16)
                : QStringLiteral("nil");
        check("stable material and host are direct siblings",
              material && shownHost->parentWidget() == content,
              "backdrop=" + backdropText + " hostParent=" + typeName(shownHost->parentWidget()));
        check("stable host starts at the panel origin", std::abs(hostRect.left()) < kGeometryTolerance,
              "minX=" + SelfTestText::shortest(hostRect.left()));
        check("stable host keeps the full 400-point UI width",
              std::abs(hostRect.width() - kPanelWidth) < kGeometryTolerance,
              SelfTestText::shortest(hostRect.width()));
        check("stable host never clips compositor descendants", clipsNoDescendant(shownHost));

        bool closed = false;
        controller->onClose = [&closed] { closed = true; };
        // Cleared first so that a loss of focus caused by hiding cannot run the panel's own
        // callback. The window is then hidden directly, without the controller, and the session
        // must still count as shown.
        shown->onResignKey = nullptr;
        shown->hide();
        check("stable session remains owned after an external order-out",
              controller->isShown() && !shown->isVisible());
        // The window is already hidden, yet close() still has to end the session and report it
        // through onClose. The host must stay in its window for the next opening.
        controller->close();
        check("stable hidden order-out still closes lifecycle and retains its host",
              !controller->isShown() && closed && shownHost->window() == shown);
    }
    controller->close();
    item->removeFromStatusBar();
}

// The stable panel reserves the tallest tab's height before it shows.
void testStablePanelTallestTab() {
    if (!stablePanelAsked()) return;
    const Identities before = windowIdentities();
    std::unique_ptr<StatusItem> item = liveStatusItem();
    if (!item) {
        skip("stable panel tallest-tab check", "no status-area host");
        return;
    }
    auto controller = std::make_unique<MenuPanelController>();
    controller->present(AppServices::shared().rootView(Defaults::standard()), anchorAtTopRight());
    // Accepts the panel whether visible or not, because only its height matters here. It is read
    // straight after present(), with no wait in between.
    if (PanelWindow* panel = newPanel(before, false)) {
        check("stable panel reserves the shipping tallest-tab viewport before show",
              std::abs(panel->height() - kPanelHeight) < kGeometryTolerance,
              SelfTestText::cFormat("%.1f", panel->height()));
    } else {
        check("stable panel is inspectable", false);
    }
    controller->close();
    item->removeFromStatusBar();
}

namespace {

// Gathers the outcome of the whole run so that each check is reported once and not a hundred
// times. The first group starts false and has to be reached. The later group starts true, and one
// bad cycle clears a flag for good.
struct StressResults {
    bool openedOK = false, closedOK = false, swallowedShown = false, laterOpened = false,
         resignClosed = false;
    // Cycles counts openings that gave a panel with a host, transitions those where the tab change
    // was reported too, so the two can differ.
    int cycles = 0, transitions = 0;
    // A set, so a steady height leaves one entry however many cycles run.
    QSet<qint64> heights;
    std::optional<QString> firstMiss;
    bool lifecycleOK = true, attachedOK = true, launchTabOK = true, scrollResetOK = true;
    // Starts false: it becomes true only if a pane really moved, without which the scroll reset
    // would prove nothing.
    bool exercised = false;
};

// Each tab viewport's scroll position (its clip view's origin), by identity.
using Origins = QHash<const QObject*, QPoint>;

QPoint originOf(const QAbstractScrollArea* viewport) {
    return {viewport->horizontalScrollBar()->value(), viewport->verticalScrollBar()->value()};
}

Origins originsOf(const QList<QAbstractScrollArea*>& viewports) {
    Origins origins;
    for (const QAbstractScrollArea* viewport : viewports) origins.insert(viewport, originOf(viewport));
    return origins;
}

// Every tab viewport of `host` is where it was at launch (true with no viewports).
bool viewportsAtOrigins(HostingView* host, const Origins& launchOrigins) {
    for (const QAbstractScrollArea* viewport : tabViewports(host)) {
        const auto launch = launchOrigins.constFind(viewport);
        // A viewport that was not there at launch has no position to return to and fails.
        if (launch == launchOrigins.cend()) return false;
        const QPoint at = originOf(viewport);
        if (std::abs(at.x() - launch->x()) >= kGeometryTolerance || std::abs(at.y() - launch->y()) >= kGeometryTolerance)
            return false;
    }
    return true;
}

// Scrolls the first viewport whose content overflows it by 40 pt or more 32 pt down; whether it moved.
bool scrollFirstTallPane(HostingView* host) {
    // Only the first pane with enough overflow is tried. With none, the result is false, which
    // later fails the scroll check.
    for (QAbstractScrollArea* viewport : tabViewports(host)) {
        QScrollBar* bar = viewport->verticalScrollBar();
        if (bar->maximum() - bar->minimum() < kScrollableOverflow) continue;
        const int before = bar->value();
        // A scroll bar limits the value to its range, so the movement is measured from what the
        // bar reports and not assumed.
        bar->setValue(before + kScrollStep);
        return std::abs(bar->value() - before) >= kScrollMovement;
    }
    return false;
}

// Brings the application's shared coordinator back to the closed state on the Mac tab that the
// scenario began with. The tab callback goes first, so that closing and resetting are not reported
// to it.
void resetRefreshCoordinator(RefreshCoordinator& coordinator, StatusItemController& controller) {
    coordinator.onTabChange = nullptr;
    controller.panelController().close();
    coordinator.markClosed();
    coordinator.setLastTab(RefreshTab::Mac);
}

}  // namespace

// A status item and its stable panel driven the way a user drives them: open, close, the click that
// closed it swallowed, a loss of focus, then 100 cycles of opening, changing tab and closing.
void testStatusItemStress() {
    if (!stressAsked()) return;
    {
        // Only with a host that shows status items.
        std::unique_ptr<StatusItem> probe = liveStatusItem();
        if (!probe) return;
        // The probe only answers whether a host exists; it is gone before the controller installs
        // its own item.
        probe->removeFromStatusBar();
    }
    const Identities before = windowIdentities();
    StatusItemController::Services services = StatusItemController::applicationServices();
    // Shared by the whole application and not owned here, so its state is set before the scenario
    // and reset after it.
    RefreshCoordinator& coordinator = *AppServices::shared().coordinator();
    auto controller = std::make_unique<StatusItemController>(services);
    // The coordinator must be closed and on a known tab before install(), so that traces of
    // earlier use do not carry over into the panel.
    coordinator.markClosed();
    coordinator.setLastTab(RefreshTab::Mac);
    controller->install();

    // install() is expected to have prepared a hidden panel by now. The cycles below compare
    // against this very window and host.
    PanelWindow* prepared = newPanel(before, false);
    HostingView* host = prepared ? findHostingView(prepared->contentView()) : nullptr;
    if (!host) {
        check("status stress prepares an inspectable retained host", false);
        return;
    }
    // Laid out before the positions are noted, since scroll ranges depend on the layout.
    layOut(prepared->contentView());
    const QList<QAbstractScrollArea*> preparedViewports = tabViewports(host);
    const Identities preparedSet = identities(preparedViewports);
    const Origins launchOrigins = originsOf(preparedViewports);

    // Two views of the same state: the controller's panel and the coordinator's flag. The waits
    // below ask for both, so a step counts only when they agree.
    const auto shown = [&] { return controller->isPanelShown(); };
    const auto open = [&] { return coordinator.popoverOpen(); };
    StressResults r;

    controller->openPanel();
    r.openedOK = waitUntil([&] { return shown() && open(); }, kScenarioWaitSeconds);
    controller->togglePopover();
    r.closedOK = waitUntil([&] { return !shown() && !open(); }, kScenarioWaitSeconds);

    // Comes right after the closing toggle and is treated as the same click, so the panel must not
    // be shown 0.05 s later.
    controller->togglePopover();
    runFor(0.05);
    r.swallowedShown = shown();
    // By now at least 0.31 s have passed since the ignored toggle, and the next one has to count
    // as a new click.
    runFor(0.26);
    controller->togglePopover();
    r.laterOpened = waitUntil([&] { return shown() && open(); }, kScenarioWaitSeconds);
    runFor(0.05);

    // Calls the controller's handler directly, so the result does not depend on whether the window
    // system really moves the focus. It is called only if the panel has a resign callback
    // connected.
    if (PanelWindow* current = newPanel(before, true); current && current->onResignKey)
        controller->panelController().windowDidResignKey();
    r.resignClosed = waitUntil([&] { return !shown() && !open(); }, kScenarioWaitSeconds);
    // Closes the panel by the plain way if losing focus did not, so the cycles start from a closed
    // panel either way.
    if (!r.resignClosed) {
        controller->panelController().close();
        waitUntil([&] { return !shown() && !open(); }, kScenarioWaitSeconds);
    }

    // The callback is kept by the shared coordinator, so it owns a share of the list instead of
    // referring to a local variable.
    auto reported = std::make_shared<QList<RefreshTab>>();
    coordinator.onTabChange = [reported](RefreshTab tab) { reported->append(tab); };
    // The position to post and the tab that must be reported for it. Mac is not among them.
    const std::pair<int, RefreshTab> rows[] = {{4, RefreshTab::Insights},
                                               {1, RefreshTab::Apps},
                                               {2, RefreshTab::Devices},
                                               {3, RefreshTab::History},
                                               {5, RefreshTab::Power}};
    // For a cycle that cannot go on. It keeps the text of the first miss only, closes the panel so
    // that the next cycle starts clean, and fails the lifecycle check. "opened=false" means the
    // panel did not show, "opened=true" that it did but no host was found in it.
    const auto miss = [&](bool opened) {
        if (!r.firstMiss) r.firstMiss = QStringLiteral("opened=") + (opened ? "true" : "false");
        controller->panelController().close();
        waitUntil([&] { return !shown() && !open(); }, kScenarioWaitSeconds);
        r.lifecycleOK = false;
    };
    for (int k = 0; k < kStressCycles; ++k) {
        controller->openPanel();
        // Also waits for the prepared window itself, so another panel appearing in its place is a
        // miss.
        if (!waitUntil([&] { return shown() && open() && prepared->isVisible(); }, kScenarioWaitSeconds)) {
            miss(false);
            continue;
        }
        PanelWindow* q = newPanel(before, true);
        QWidget* cq = q ? q->contentView() : nullptr;
        HostingView* hq = cq ? findHostingView(cq) : nullptr;
        if (!hq) {
            miss(true);
            continue;
        }
        r.cycles += 1;
        // Rounded to a whole number, so tiny differences do not make a second entry.
        r.heights.insert(std::lround(q->frameGeometry().height()));

        // For example k = 7 takes row 2: position 2 is posted and Devices is expected.
        const auto& [position, tab] = rows[k % 5];
        // Read before posting, because the report may arrive while post() is still running.
        const qsizetype count = reported->size();
        NotificationCenter::defaultCenter().post(QString::fromLatin1(PopoverView::kQaSelectTabNotification),
                                                 QVariant(position));
        // Exactly one new report, and the right tab. A second report for the same change would
        // leave the count past the target and time out.
        const bool moved =
            waitUntil([&] { return reported->size() == count + 1 && reported->last() == tab; }, kWaitSeconds);
        if (moved) r.transitions += 1;
        runFor(0.02);
        layOut(cq);
        // Scrolled in the first cycle only, on the tab chosen by its row. The reset check at the
        // end of this cycle then has something to detect, and later cycles show that the position
        // stays put.
        if (k == 0) r.exercised = scrollFirstTallPane(hq);

        const QRectF hostRect = hostRectIn(hq, cq);
        // Compares window, host, viewports and geometry with the prepared ones while the panel is
        // still open, as clipsNoDescendant needs it visible. A tab change that was not reported
        // fails the lifecycle as well.
        if (r.lifecycleOK && moved) {
            r.lifecycleOK = q == prepared && hq == host && preparedSet.size() == kTabViewports &&
                            identities(tabViewports(hq)) == preparedSet &&
                            std::abs(q->height() - kPanelHeight) < kGeometryTolerance &&
                            std::abs(hostRect.left()) < kGeometryTolerance &&
                            std::abs(hostRect.width() - kPanelWidth) < kGeometryTolerance &&
                            clipsNoDescendant(hq);
        } else {
            r.lifecycleOK = false;
        }

        // First close of the cycle. The panel is then opened a second time without choosing a tab,
        // to see that it comes back on its launch tab and not on the one just selected.
        controller->panelController().close();
        const bool hidden = waitUntil([&] { return !shown() && !open() && !q->isVisible(); }, kWaitSeconds);
        const RefreshTab launchTab = PopoverView::refreshTab(PopoverView::initialTab());
        controller->openPanel();
        const bool atLaunch =
            waitUntil([&] { return open() && coordinator.tab() == launchTab; }, kWaitSeconds);
        controller->panelController().close();
        waitUntil([&] { return !shown() && !open(); }, kWaitSeconds);
        // Tested after the second close, while the panel is hidden. It is polled because the reset
        // may need some passes of the event loop.
        const bool reset = waitUntil([&] { return viewportsAtOrigins(hq, launchOrigins); }, kWaitSeconds);

        // Checked with the panel closed: the window has to keep its content, and the host has to
        // stay inside the same window.
        if (r.attachedOK) r.attachedOK = q->contentView() != nullptr && hq->window() == q;
        r.lifecycleOK = r.lifecycleOK && atLaunch && hidden;
        r.launchTabOK = r.launchTabOK && atLaunch;
        r.scrollResetOK = r.scrollResetOK && reset;
    }

    check("real status lifecycle opens and closes before stress", r.openedOK && r.closedOK);
    check("same-click reopen is swallowed but a later click opens", r.laterOpened && !r.swallowedShown);
    check("window resign-key delegate routes through the real close callback", r.resignClosed);
    // Cycles that ended early are not counted, so anything under 100 fails, and the first miss is
    // added to the detail.
    check("stable panel survives 100 status-driven open/tab/close cycles", r.cycles == kStressCycles,
          QString::number(r.cycles) + "/100" + (r.firstMiss ? "; first miss: " + *r.firstMiss : QString()));
    check("stable picker completes 100 real post-reopen tab transitions", r.transitions == kStressCycles,
          QString::number(r.transitions) + "/100");
    check("stable lifecycle, host identity, and geometry survive every transaction", r.lifecycleOK);
    // A hash set has no fixed order, so the heights are sorted to make the printed list the same
    // from run to run.
    QList<qint64> heights(r.heights.cbegin(), r.heights.cend());
    std::sort(heights.begin(), heights.end());
    QStringList heightTexts;
    for (const qint64 height : heights) heightTexts << QString::number(height);
    check("stable panel height is invariant across stress cycles",
          r.heights == QSet<qint64>{static_cast<qint64>(kPanelHeight)}, SelfTestText::list(heightTexts));
    check("stable host remains window-attached while ordered out", r.attachedOK);
    check("stable tree resets to its launch tab while closed", r.launchTabOK);
    // Needs both: the positions matched those at launch after each cycle, and a pane had really
    // been scrolled.
    check("retained panes reset their scroll position while ordered out", r.scrollResetOK && r.exercised,
          QStringLiteral("exercised=") + (r.exercised ? "true" : "false") + ", reset=" +
              (r.scrollResetOK ? "true" : "false"));

    resetRefreshCoordinator(coordinator, *controller);
}

}  // namespace SelfTest
