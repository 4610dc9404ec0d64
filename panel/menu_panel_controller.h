#pragma once

#include "panel/hosting_view.h"
#include "panel/menu_panel_shell_controller.h"
#include "panel/panel_geometry.h"
#include "panel/panel_window.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ArrowBackdropView;

// Where the panel opens: under the status button. The desktop reports the button's rectangle
// where it can; otherwise the owner anchors at the pointer's position at the click.
struct PanelAnchor {
    // The button's rectangle in global coordinates, asked afresh at each placement; nothing when
    // the button is not on screen (the panel then stays where it was).
    std::function<std::optional<QRect>()> buttonRect;

    static PanelAnchor fixed(const QRect& rect);
    // A 1 × 1 button at `point` (the pointer at the click).
    static PanelAnchor atPoint(const QPoint& point);
};

// Owns the panel under the status item: builds it, places it under its anchor, shows it, keeps it
// open while the user works in it and closes it on a click elsewhere or when it loses the focus.
//
// Two paths by the panel policy (usesStablePanel). Classic: new content for every opening, as high
// as its content and following its content's size, released after closing; the window around it
// is kept hidden for the next opening (making a window and its backing store costs more than all
// the rest of an opening). Stable: one panel of 400 × 664 built once, laid out and painted once
// off screen at install (the warm-up, so the first opening is instant), then shown and hidden at
// each opening and closing with its content alive; after each showing and tab change the content
// is shifted so the tab band stays 16 from the left.
//
// Qt stands in for the desktop's panel: a frameless tool window that stays on top (PanelWindow).
// It takes the focus when shown; X11 reports clicks in other programs to nobody, so losing the
// focus (and the application turning inactive) is how an outside click closes the panel, while
// clicks in our own windows are watched by an application event filter.
class MenuPanelController : public QObject {
    Q_OBJECT

public:
    static constexpr int kStableMajor = 27;
    static constexpr const char* kTestStablePanelArgument = "--teststablepanel";
    static constexpr const char* kHoldPanelArgument = "--qaholdpanel";
    // How long a focus loss with the pointer over the panel may last before it counts.
    static constexpr int kFocusSettleMs = 600;

    // --- The rules, on given values ---
    // The stable path from version 27 on or with "--teststablepanel".
    static bool usesStablePanel(int majorVersion, const QStringList& arguments);
    // The rule for the running process (PlatformVersion and its launch arguments).
    static bool usesStablePanel();
    // Whether a panel counts as shown: never without one; on the stable path only while a
    // presentation is active; on the classic path whenever one exists, hidden or not.
    static bool countsAsShown(bool stablePath, bool panelExists, bool stablePresentationActive);

    explicit MenuPanelController(QObject* parent = nullptr);
    ~MenuPanelController() override;

    // Opens the panel with `root` under `anchor`. On the stable path `root` is used only when no
    // panel exists yet (and is discarded otherwise).
    void present(std::unique_ptr<QWidget> root, const PanelAnchor& anchor);
    // Builds the stable panel around `root` without showing it.
    void buildStablePanel(std::unique_ptr<QWidget> root);
    // The stable panel's one-time invisible showing; nothing on the classic path.
    void warmUp(const PanelAnchor& anchor);
    // After an effective tab change: re-measures the tab band (stable path, while shown).
    void tabDidChange();
    // Closes when shown; safe at any time.
    void close();
    // The panel lost the focus.
    void windowDidResignKey();
    // Shifts the stable panel's content so the tab band stands at its inset.
    void remeasure(const QString& reason);

    bool isShown() const;
    bool usesStablePath() const { return usesStablePanel(); }

    // Called once after each close, cleared before the call; the owner sets it before opening.
    std::function<void()> onClose;

    // --- State, for the owner, tests and diagnostics ---
    PanelWindow* panel() const { return panel_; }
    HostingView* hostingView() const { return hostingController_; }
    MenuPanelShellController* shellController() const { return stableShellController_; }
    bool isPresenting() const { return isPresenting_; }
    bool stablePresentationActive() const { return stablePresentationActive_; }
    bool isClosing() const { return isClosing_; }
    bool isWarmingUp() const { return warmingUp_; }
    bool hasWarmedUp() const { return hasWarmedUp_; }
    int presentationGeneration() const { return presentationGeneration_; }
    bool hasClickMonitors() const { return clickMonitorsInstalled_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void presentClassic(std::unique_ptr<QWidget> root, const PanelAnchor& anchor);
    // The spare window with `content` in it, or a new window around it.
    PanelWindow* classicWindow(QWidget* content, QSize size);
    // Empties a closed classic panel's window and keeps it as the spare, or deletes it when there
    // is one already.
    void retire(PanelWindow* panel);
    void fitToContent();
    void showStable(const PanelAnchor& anchor);
    void layoutStableShell();
    void bringToFront();
    void place();
    void installClickMonitors();
    void removeClickMonitors();
    void endWarmUp();
    // The geometry probe's record of this moment (nothing unless the probe is switched on).
    void probe(const QString& label);
    void scheduleProbePasses(const QString& reason, int generation);
    void focusLeft();
    static ArrowBackdropView* findBackdrop(PanelWindow* panel);

    QPointer<PanelWindow> panel_;
    // The edge the arrow was last placed on, so the body's size is known before the next placement.
    PanelGeometry::ArrowEdge arrowEdge_ = PanelGeometry::ArrowEdge::Top;
    QPointer<HostingView> hostingController_;
    QPointer<MenuPanelShellController> stableShellController_;
    std::optional<PanelAnchor> anchor_;
    QMetaObject::Connection sizeObservation_;
    QMetaObject::Connection globalClickMonitor_;
    bool clickMonitorsInstalled_ = false;
    bool isPresenting_ = false;
    bool stablePresentationActive_ = false;
    bool isClosing_ = false;
    bool warmingUp_ = false;
    bool hasWarmedUp_ = false;
    int presentationGeneration_ = 0;
    // Counts classic closes, so a deferred teardown knows whether a later close has begun.
    int classicCloseCount_ = 0;
    // Closed classic panels waiting for their teardown on the next turn.
    QList<QPointer<PanelWindow>> retiringPanels_;
    // A closed classic panel's window, emptied and hidden, for the next opening; at most one.
    QPointer<PanelWindow> sparePanel_;
};
