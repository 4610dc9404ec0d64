#pragma once

#include "app/redraw_cap.h"
#include "battery/battery_snapshot.h"
#include "platform/date.h"
#include "platform/scheduler.h"
#include "platform/status_item.h"
#include "ui/dynamic_color.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AlertSettings;
class BatteryMonitor;
class Clock;
class DesktopColorScheme;
class PanelLook;
class KeepAwake;
class MenuBarSettings;
class MenuPanelController;
class PanelTheme;
class PowerEvents;
class RefreshCoordinator;
class WideAwake;
struct PanelAnchor;

// The program's one presence in the status area: an item showing the menu-bar label, which opens
// and closes the panel when clicked. It redraws the label whenever a service it shows announces a
// change (at most 20 draws a second, with one trailing draw), and defends the item against being
// lost: it checks it after a wake or a screen change, every minute, and rebuilds it when it has
// been lost for two checks in a row. It marks the refresh coordinator open and closed with the
// panel, so the polling follows what the user sees.
class StatusItemController : public QObject {
    Q_OBJECT

public:
    static constexpr double kBaselineLength = 24;    // the item's length when made, and its floor
    static constexpr double kLabelPadding = 10;      // around the label image
    static constexpr double kLengthTolerance = 0.5;  // smaller changes of length are not applied
    static constexpr double kRescueLength = 400;     // "--rescuewidth"
    static constexpr double kHealthIntervalSeconds = 60;
    static constexpr double kHealthToleranceSeconds = 15;
    static constexpr double kDiagnosticHealthIntervalSeconds = 5;
    static constexpr double kStaleReadingSeconds = 90;
    static constexpr double kReassertDelaySeconds = 1;
    static constexpr double kTestIconLossDelaySeconds = 8;
    static constexpr double kReopenSwallowSeconds = 0.25;
    // How long after the start a host has to show the item before the notice says none does.
    static constexpr double kFirstShowingSeconds = 5;
    static inline const QString kNoStatusAreaNotice = QStringLiteral(
        "Brightwell: nothing shows its status item: this session has neither a StatusNotifierItem host "
        "nor an XEmbed system tray. Add a system tray (Status Tray, Status Notifier) to the desktop's "
        "panel; on GNOME, turn on the AppIndicator extension.");
    // When the session's status-area host is there but leaves the item out.
    static inline const QString kItemRefusedNotice = QStringLiteral(
        "Brightwell: this session's status-area host is running but does not show Brightwell's "
        "status item: it has a StatusNotifierItem host that left the item out of its list. The host's "
        "own log (gnome-shell's, the panel's) says why; restarting the panel usually brings the item "
        "back.");
    static inline const QString kAutosaveName = QStringLiteral("app.brightwell.statusitem");
    static inline const QString kAccessibilityLabel = QStringLiteral("Brightwell");
    // A Boolean setting: true, the host draws the label's text beside a gauge-only picture; false,
    // the picture carries the text; absent, the desktop decides (StatusHostTraits).
    static inline const QString kTextLabelKey = QStringLiteral("trayTextLabel");

    // The launch switches it reads.
    struct Switches {
        bool rescueWidth = false;   // "--rescuewidth"
        bool testIconLoss = false;  // "--testiconloss"
        bool diagnostics = false;   // "--testiconloss" or "--energylog"

        static Switches fromArguments(const QStringList& arguments);
    };

    // What it shows and where it lives. Every service may be absent (a test leaves out what it
    // does not need); the label then draws without it.
    struct Services {
        QPointer<BatteryMonitor> monitor;
        QPointer<MenuBarSettings> menuBar;
        QPointer<KeepAwake> keepAwake;
        QPointer<WideAwake> wideAwake;
        QPointer<AlertSettings> alerts;
        QPointer<RefreshCoordinator> coordinator;
        // Builds the panel's root view; none: no panel opens.
        std::function<std::unique_ptr<QWidget>()> rootView;
        StatusBar* statusBar = nullptr;  // none: the session's
        const Clock* clock = nullptr;    // none: the system's
        Scheduler* scheduler = nullptr;  // none: the main loop's
        // The status area's look; none: the application's or the desktop's.
        std::function<Appearance()> appearance;
        // Announces the desktop turning light or dark; none: the session's.
        DesktopColorScheme* colorScheme = nullptr;
        // The desktop panel's own light or dark, asked first; none: the session's.
        PanelTheme* panelTheme = nullptr;
        // The source of wake signals; none: the platform's.
        std::function<std::unique_ptr<PowerEvents>()> makePowerEvents;
        // What the status-area host does beyond its protocol; none: the session's.
        std::optional<StatusHostTraits> hostTraits;
        // The item's menu beyond opening the panel: the settings window and the quit; an absent one
        // leaves its entry out.
        std::function<void()> openSettings;
        std::function<void()> quit;
        // Where the notice of a missing status area goes; none: standard error.
        std::function<void(const QString&)> notice;
        Switches switches;
    };

    // The program's controller, on the services of the container; built on first use, never freed.
    static StatusItemController& shared();
    // The services of the container, for the shared controller and the self-test's own ones.
    static Services applicationServices();

    explicit StatusItemController(Services services, QObject* parent = nullptr);
    ~StatusItemController() override;

    // --- The rules, on given values ---
    // The item's length for a label image `imageWidth` points wide: the width and its padding,
    // rounded up, never below the baseline.
    static double itemLength(double imageWidth);
    // Whether a length differs enough from the current one to be applied.
    static bool shouldApplyLength(double currentLength, double wantedLength);
    // Whether a label drawn at `drawnPercent` is behind a reading at `readingPercent` (none: no
    // reading yet, which needs nothing).
    static bool needsResync(std::optional<qint64> drawnPercent, std::optional<qint64> readingPercent);
    // Whether the health check rebuilds the item: never while it is alive; at once when forced,
    // else on the second miss in a row (`missesBefore` counts the earlier ones).
    static bool shouldRebuild(bool alive, bool forced, int missesBefore);
    // A point a host reported for a click, moved to the nearest point of `screens` (the screens'
    // combined geometry): any peer on the session bus may report any coordinates, and the panel is
    // placed around the point. None without screens.
    static std::optional<QPoint> pointOnScreens(QPoint reported, const QRect& screens);
    // The tooltip's title: the name and, with a reading, its percent ("Brightwell 62%"), for hosts
    // that show only the title.
    static QString toolTipTitle(const QString& percentText);

    // The item's menu: open the panel, the settings and, after a separator, quit (each with a
    // callback; the panel's entry always). Left empty where a menu takes the left click
    // (StatusHostTraits).
    QList<StatusMenuEntry> menuEntries();

    // --- Operations ---
    // Creates the item and wires the system signals, the health check and the label's sources.
    void install();
    // Creates the item when there is none.
    void createStatusItem();
    // Queues one draw for the next turn of the main loop; later requests in the same turn join it.
    void scheduleRender();
    // Draws the label now, within the draw cap.
    void renderLabel();
    // Draws again when the status area's look changed since the last draw.
    void redrawIfAppearanceChanged();
    // Checks that a host still shows the item; rebuilds it when lost (see shouldRebuild).
    void ensureVisible(bool force);
    // The health timer's work: the check, a stale-reading net under the monitor, a resync.
    void healthTick();
    // Logs a label behind the reading, then draws.
    void resyncLabel();
    // One second later: a forced check and a draw (after a wake or a screen change).
    void reassertSoon();

    // A click on the item: closes a shown panel, else opens it, except right after a close (the
    // click that closed the panel from outside must not open it again).
    void togglePopover(std::optional<QPoint> position = std::nullopt);
    // Opens the panel under the item and marks the coordinator open on the panel's first tab.
    void openPanel();
    // Opens the panel unless it is shown (no swallowing rule).
    void showPanel();
    // The panel's close callback: the coordinator closed, and the time of the close noted.
    void panelDidClose();
    bool isPanelShown() const;
    MenuPanelController& panelController() const { return *panelController_; }

    // --- State, for the self-test and diagnostics ---
    StatusItem* statusItem() const { return statusItem_.get(); }
    std::optional<qint64> drawnPercent() const { return drawnPercent_; }
    std::optional<QString> drawnPower() const { return drawnPower_; }
    std::optional<bool> drawnDark() const { return drawnDark_; }
    // Whether the host draws the label's text (the setting, else the host's traits).
    bool hostDrawsLabel() const;
    qint64 renders() const { return renders_; }
    int misses() const { return misses_; }
    qint64 rebuilds() const { return rebuilds_; }
    bool isRenderPending() const { return renderPending_; }
    const RedrawCap& redrawCap() const { return cap_; }
    std::optional<Date> lastCloseAt() const { return lastCloseAt_; }
    Scheduler::Timer* healthTimer() const { return healthTimer_.get(); }
    const Services& services() const { return services_; }

    // The label as the controller draws it now, without counting a draw.
    std::optional<BatterySnapshot> labelSnapshot() const;
    bool isDark() const;
    // Whether nothing tells the ground the item is drawn on: no choice, no desktop setting, and a
    // tray whose background is hidden; the pictures are then drawn to read on either ground.
    bool groundUnknown() const;

private:
    const Clock& clock() const;
    Scheduler& scheduler() const;
    StatusBar& statusBar() const;
    DesktopColorScheme& colorScheme() const;
    PanelTheme& panelTheme() const;
    void diagnostic(const QString& line) const;
    void observeSystem();
    void watchLabel();
    void dropStatusItem();
    void applyLength(double imageWidth);
    void logDrawnState(const std::optional<BatterySnapshot>& snapshot);
    PanelAnchor anchor() const;
    // Notes where the item was clicked, kept on the screens; nothing for no place.
    void noteClick(std::optional<QPoint> position);
    void markCoordinatorOpen();
    // The services' root view, and then the panel window around it, in the panel's look.
    std::unique_ptr<QWidget> makeRootView();
    void followPanelLook();
    // Says once, until the item is shown again, that nothing shows it.
    void noticeIfUnseen();

    Services services_;
    std::unique_ptr<MenuPanelController> panelController_;
    PanelLook* panelLook_ = nullptr;  // a child
    std::unique_ptr<StatusItem> statusItem_;
    std::optional<QPoint> lastClick_;
    std::unique_ptr<Scheduler::Timer> healthTimer_;
    std::optional<qint64> drawnPercent_;
    std::optional<QString> drawnPower_;
    std::optional<bool> drawnDark_;
    bool drawnGroundUnknown_ = false;
    bool renderPending_ = false;
    RedrawCap cap_;
    qint64 renders_ = 0;
    int misses_ = 0;
    qint64 rebuilds_ = 0;
    std::optional<Date> lastCloseAt_;
    bool installed_ = false;
    bool noticedUnseen_ = false;
};
