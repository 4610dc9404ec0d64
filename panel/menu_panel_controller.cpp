#include "panel/menu_panel_controller.h"

#include "panel/arrow_backdrop_view.h"
#include "panel/geometry_probe.h"
#include "panel/hosting_view.h"
#include "panel/menu_panel_shell_controller.h"
#include "panel/panel_geometry.h"
#include "panel/panel_window.h"
#include "panel/segmented_tab_picker.h"
#include "panel/tab_band.h"
#include "platform/platform_version.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

bool holdsPanel() {
    static const bool hold = QCoreApplication::arguments().contains(MenuPanelController::kHoldPanelArgument);
    return hold;
}

QScreen* screenFor(const QRectF& button) {
    if (QScreen* screen = QGuiApplication::screenAt(button.center().toPoint())) return screen;
    return QGuiApplication::primaryScreen();
}

// Lays a window's widgets out and paints them once without putting the window on screen, so the
// geometry is real and the first showing has nothing left to build (the stable panel, whose
// content is measured before it first shows).
void layOutOffscreen(QWidget* window) {
    window->ensurePolished();
    (void)window->grab();
}

QString twoDecimals(double value) {
    return QString::asprintf("%.2f", value);
}

}  // namespace

PanelAnchor PanelAnchor::fixed(const QRect& rect) {
    return {[rect] { return std::optional<QRect>(rect); }};
}

PanelAnchor PanelAnchor::atPoint(const QPoint& point) {
    return fixed(QRect(point, QSize(1, 1)));
}

bool MenuPanelController::usesStablePanel(int majorVersion, const QStringList& arguments) {
    return majorVersion >= kStableMajor || arguments.contains(kTestStablePanelArgument);
}

bool MenuPanelController::usesStablePanel() {
    return usesStablePanel(PlatformVersion::current().major, QCoreApplication::arguments());
}

bool MenuPanelController::countsAsShown(bool stablePath, bool panelExists, bool stablePresentationActive) {
    if (!panelExists) return false;
    return stablePresentationActive || !stablePath;
}

MenuPanelController::MenuPanelController(QObject* parent) : QObject(parent) {
    // The geometry probe reports the tab band where the panel itself measures it.
    GeometryRecorder::shared().setMeasurements(
        {[](QWidget* host) { return TabBand::tabBandMinX(host); },
         [](QWidget* host) -> QWidget* { return TabBand::findSegmentedControl(host); }});
}

void MenuPanelController::probe(const QString& label) {
    if (!panel_) return;
    GeometryRecorder::shared().probe(label, panel_, panel_->contentView(), hostingController_);
}

void MenuPanelController::scheduleProbePasses(const QString& reason, int generation) {
    QPointer<MenuPanelController> self(this);
    GeometryProbe::scheduleProbePasses(
        this, reason,
        [self, generation] {
            return self && self->stablePresentationActive_ && self->presentationGeneration_ == generation;
        },
        [self](const QString& label) {
            if (self) self->probe(label);
        });
}

MenuPanelController::~MenuPanelController() {
    removeClickMonitors();
    delete panel_.data();
    delete sparePanel_.data();
    for (const QPointer<PanelWindow>& retiring : retiringPanels_) delete retiring.data();
}

bool MenuPanelController::isShown() const {
    return countsAsShown(usesStablePanel(), !panel_.isNull(), stablePresentationActive_);
}

void MenuPanelController::present(std::unique_ptr<QWidget> root, const PanelAnchor& anchor) {
    if (!usesStablePanel()) {
        presentClassic(std::move(root), anchor);
        return;
    }
    if (!panel_) buildStablePanel(std::move(root));
    showStable(anchor);
}

void MenuPanelController::presentClassic(std::unique_ptr<QWidget> root, const PanelAnchor& anchor) {
    if (panel_) return;
    // A new panel has no close in progress, even while the previous panel's teardown is pending.
    isClosing_ = false;
    auto* backdrop = new ArrowBackdropView;
    auto* host = new HostingView(std::move(root), HostingView::Sizing::PreferredContentSize);
    hostingController_ = host;
    const double fitting = host->fittingSize().height();
    auto* layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(0, static_cast<int>(PanelGeometry::kArrowBand), 0, 0);
    layout->setSpacing(0);
    layout->addWidget(host);
    const int height = static_cast<int>(std::ceil(PanelGeometry::classicPanelHeight(fitting)));
    const int width = static_cast<int>(PanelGeometry::kPanelWidth);
    backdrop->setGeometry(0, 0, width, height);

    // Its size is known, so nothing is painted off screen first: the showing lays the widgets out
    // and paints them once, on screen.
    PanelWindow* panel = classicWindow(backdrop, QSize(width, height));
    QPointer<MenuPanelController> self(this);
    panel->onResignKey = [self] {
        if (self) self->windowDidResignKey();
    };
    panel->onCancel = [self] {
        if (self) self->close();
    };
    panel_ = panel;
    // A focus loss still being weighed from an earlier showing of the same window ends with it.
    ++presentationGeneration_;
    arrowEdge_ = PanelGeometry::ArrowEdge::Top;
    anchor_ = anchor;
    place();
    bringToFront();
    sizeObservation_ =
        connect(host, &HostingView::preferredContentSizeChanged, this, [this] { fitToContent(); });
    installClickMonitors();
}

PanelWindow* MenuPanelController::classicWindow(QWidget* content, QSize size) {
    PanelWindow* panel = sparePanel_.data();
    sparePanel_ = nullptr;
    if (panel == nullptr) {
        panel = new PanelWindow(content);
        panel->resize(size);
        return panel;
    }
    // Sized before the content goes in, so the content is laid out once, at its own size.
    panel->resize(size);
    panel->setWindowOpacity(1);
    panel->setIgnoresMouseEvents(false);
    panel->setContentView(content);
    return panel;
}

void MenuPanelController::retire(PanelWindow* panel) {
    if (panel == nullptr) return;
    panel->setContentView(nullptr);
    if (sparePanel_ && sparePanel_ != panel) {
        delete panel;
        return;
    }
    sparePanel_ = panel;
}

void MenuPanelController::fitToContent() {
    if (!panel_ || !hostingController_ || !anchor_) return;
    const double height = hostingController_->fittingSize().height();
    const double current = PanelGeometry::bodyRect(QSizeF(panel_->size()), arrowEdge_).height();
    if (height <= 1 || std::abs(height - current) <= PanelGeometry::kFitThreshold) return;
    const QSizeF body(PanelGeometry::kPanelWidth, std::ceil(height));
    panel_->resize(PanelGeometry::windowSize(body, arrowEdge_).toSize());
    place();
}

void MenuPanelController::buildStablePanel(std::unique_ptr<QWidget> root) {
    const int width = static_cast<int>(PanelGeometry::kPanelWidth);
    const int height = static_cast<int>(PanelGeometry::kStablePanelHeight);
    auto* shell = new MenuPanelShellController(width, height);
    auto* panel = new PanelWindow(shell);
    panel->resize(width, height);
    auto* host = new HostingView(std::move(root), HostingView::Sizing::None);
    shell->embedHost(host);
    hostingController_ = host;
    stableShellController_ = shell;
    panel_ = panel;
    arrowEdge_ = PanelGeometry::ArrowEdge::Top;
    layoutStableShell();
}

void MenuPanelController::layoutStableShell() {
    if (!panel_ || !stableShellController_ || !hostingController_) return;
    stableShellController_->setGeometry(panel_->rect());
    stableShellController_->layOutContent();
    if (!panel_->isVisible()) layOutOffscreen(panel_);
}

void MenuPanelController::warmUp(const PanelAnchor& anchor) {
    if (!usesStablePanel() || !panel_) return;
    if (hasWarmedUp_ || stablePresentationActive_) return;
    hasWarmedUp_ = true;
    warmingUp_ = true;
    anchor_ = anchor;
    place();
    layoutStableShell();
    // An X11 window at opacity 0 still shows without a compositor, so the warm-up creates the
    // native window and paints the content off screen instead of ordering the window in.
    panel_->setIgnoresMouseEvents(true);
    panel_->winId();
    QPointer<MenuPanelController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->warmingUp_) return;
        self->probe("warmup-committed");
        self->remeasure("warmup");
        self->probe("warmup-settled");
        self->endWarmUp();
        self->anchor_.reset();
    });
}

void MenuPanelController::endWarmUp() {
    warmingUp_ = false;
    if (!panel_) return;
    panel_->setWindowOpacity(1);
    panel_->setIgnoresMouseEvents(false);
}

void MenuPanelController::showStable(const PanelAnchor& anchor) {
    if (!panel_ || stablePresentationActive_) return;
    if (warmingUp_) {
        endWarmUp();
    } else if (panel_->isVisible()) {
        return;
    }
    anchor_ = anchor;
    QPointer<MenuPanelController> self(this);
    panel_->onResignKey = [self] {
        if (self) self->windowDidResignKey();
    };
    panel_->onCancel = [self] {
        if (self) self->close();
    };
    place();
    layoutStableShell();
    stablePresentationActive_ = true;
    const int generation = ++presentationGeneration_;
    bringToFront();
    QTimer::singleShot(0, this, [self, generation] {
        if (!self || !self->stablePresentationActive_ || self->presentationGeneration_ != generation) return;
        self->probe("show-committed");
        self->remeasure("show");
        self->probe("show-settled");
    });
    installClickMonitors();
    scheduleProbePasses("show", generation);
}

void MenuPanelController::bringToFront() {
    isPresenting_ = true;
    panel_->show();
    // Showing a widget queues a repaint of it. Run now, these join the first frame; an X server
    // without a window manager exposes the window before the queue runs, and they would paint the
    // whole unchanged panel a second time right after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    panel_->raise();
    panel_->activateWindow();
    QPointer<MenuPanelController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->isPresenting_ = false;
    });
}

void MenuPanelController::place() {
    if (!panel_ || !anchor_ || !anchor_->buttonRect) return;
    const std::optional<QRect> button = anchor_->buttonRect();
    if (!button) return;
    const QRectF buttonRect(*button);
    const QScreen* screen = screenFor(buttonRect);
    const QRectF workArea = screen ? QRectF(screen->availableGeometry()) : buttonRect;
    const QRectF screenArea = screen ? QRectF(screen->geometry()) : buttonRect;
    const QSizeF body = PanelGeometry::bodyRect(QSizeF(panel_->size()), arrowEdge_).size();
    const PanelGeometry::Placement placement = PanelGeometry::placeNextTo(buttonRect, workArea, screenArea, body);
    arrowEdge_ = placement.edge;
    if (panel_->size() != placement.size.toSize()) panel_->resize(placement.size.toSize());
    panel_->move(placement.origin.toPoint());
    if (ArrowBackdropView* backdrop = findBackdrop(panel_)) {
        backdrop->setArrowEdge(placement.edge);
        backdrop->setArrowX(placement.arrowX);
        // The classic panel's content sits in the backdrop's layout, clear of the arrow band.
        if (QLayout* layout = backdrop->layout()) {
            const QRectF inner = PanelGeometry::bodyRect(placement.size, placement.edge);
            layout->setContentsMargins(static_cast<int>(inner.left()), static_cast<int>(inner.top()),
                                       static_cast<int>(placement.size.width() - inner.right()),
                                       static_cast<int>(placement.size.height() - inner.bottom()));
        }
    }
    if (stableShellController_) stableShellController_->layOutContent();
    panel_->updateShape();
}

ArrowBackdropView* MenuPanelController::findBackdrop(PanelWindow* panel) {
    if (panel == nullptr || panel->contentView() == nullptr) return nullptr;
    QWidget* content = panel->contentView();
    if (auto* backdrop = qobject_cast<ArrowBackdropView*>(content)) return backdrop;
    return content->findChild<ArrowBackdropView*>(QString(), Qt::FindDirectChildrenOnly);
}

void MenuPanelController::tabDidChange() {
    if (!usesStablePanel() || !stablePresentationActive_) return;
    QPointer<MenuPanelController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->stablePresentationActive_) return;
        self->probe("tab-committed");
        self->remeasure("tab");
        self->probe("tab-settled");
        self->scheduleProbePasses("tab", self->presentationGeneration_);
    });
}

void MenuPanelController::remeasure(const QString& reason) {
    if (!hostingController_ || !stableShellController_) return;
    const std::optional<double> x = TabBand::tabBandMinX(hostingController_);
    if (!x) return;
    const std::optional<double> leading = stableShellController_->hostLeading();
    const double current = leading.value_or(0);
    // The band is measured inside the host, which the shift itself moves; where it stands in the
    // panel is what must come to the inset, or each re-measure would shift the content once more.
    const double target = PanelGeometry::leadingTarget(*x + current, current);
    GeometryProbe::geometryLine(QString("measure[%1] leadingX=%2 hostLeading=%3 -> %4")
                                    .arg(reason, twoDecimals(*x), twoDecimals(current), twoDecimals(target)));
    if (std::abs(target - current) <= PanelGeometry::kTabBandTolerance) return;
    if (leading && std::abs(*leading - target) > PanelGeometry::kLeadingChangeThreshold) {
        stableShellController_->setHostLeading(target);
    }
}

void MenuPanelController::installClickMonitors() {
    if (holdsPanel() || clickMonitorsInstalled_) return;
    // Clicks in our own windows (the status item's included) arrive here; a click outside the
    // panel closes it and still reaches its target.
    qApp->installEventFilter(this);
    // A click in another program takes the activation away from us.
    globalClickMonitor_ =
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // The application's state is reported late: while the panel still holds the focus
            // an earlier change is arriving, and the panel's own loss follows when it is real.
            if (state == Qt::ApplicationActive || (panel_ && panel_->isActiveWindow())) return;
            focusLeft();
        });
    clickMonitorsInstalled_ = true;
}

void MenuPanelController::removeClickMonitors() {
    if (!clickMonitorsInstalled_) return;
    if (qApp != nullptr) qApp->removeEventFilter(this);
    disconnect(globalClickMonitor_);
    clickMonitorsInstalled_ = false;
}

bool MenuPanelController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress) &&
        watched->isWidgetType() && panel_) {
        // The X server hands a press to the window under the pointer, so a press on one of the
        // panel's own widgets is inside it whatever the panel's rectangle says at this moment.
        if (static_cast<QWidget*>(watched)->window() == panel_) return false;
        const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
        if (!QRectF(panel_->geometry()).contains(global)) close();
    }
    return false;
}

void MenuPanelController::close() {
    if (!panel_) return;
    const bool stable = usesStablePanel();
    if (stable && !stablePresentationActive_) return;
    if (isClosing_) return;
    isClosing_ = true;
    if (stable) stablePresentationActive_ = false;

    disconnect(sizeObservation_);
    removeClickMonitors();
    panel_->onResignKey = nullptr;
    panel_->hide();
    anchor_.reset();
    std::function<void()> closed = std::move(onClose);
    onClose = nullptr;

    if (!stable) {
        // The teardown runs on the next turn and touches only what this panel owned: a panel
        // opened again in the meantime (in a window of its own, as this one is not yet emptied)
        // keeps its host, and its own close keeps its closing mark.
        QPointer<PanelWindow> oldPanel = panel_;
        QPointer<HostingView> oldHost = hostingController_;
        const int closeToken = ++classicCloseCount_;
        retiringPanels_.append(oldPanel);
        panel_ = nullptr;
        QTimer::singleShot(0, this, [this, oldPanel, oldHost, closeToken] {
            if (hostingController_ == oldHost) hostingController_ = nullptr;
            retiringPanels_.removeAll(oldPanel);
            retire(oldPanel);
            if (classicCloseCount_ == closeToken) isClosing_ = false;
        });
        if (closed) closed();
        return;
    }
    ++presentationGeneration_;
    panel_->setWindowOpacity(1);
    panel_->setIgnoresMouseEvents(false);
    isClosing_ = false;
    if (closed) closed();
}

void MenuPanelController::windowDidResignKey() {
    if (isPresenting_ || isClosing_) return;
    if (!isShown()) return;
    if (holdsPanel()) return;
    focusLeft();
}

// X11 can take the focus away for a moment while a click inside the panel is handled (the window
// manager's grab, a slow turn of a busy event loop). A loss with the pointer outside the panel is
// a click elsewhere and closes at once; with the pointer over the panel it closes only when the
// focus has not come back a moment later (the keyboard switched windows).
// The panel has no frame, so its own geometry is where it is; its frame geometry adds the margins
// the window manager's frame had when the toolkit last read them, which on a busy machine can be
// stale (a 1x1 frame geometry has been seen right after showing) and put the pointer "outside".
void MenuPanelController::focusLeft() {
    if (!panel_) return;
    if (!panel_->geometry().contains(QCursor::pos())) {
        close();
        return;
    }
    const QPointer<PanelWindow> panel = panel_;
    const int generation = presentationGeneration_;
    QTimer::singleShot(kFocusSettleMs, this, [this, panel, generation] {
        if (panel_ != panel || presentationGeneration_ != generation || !isShown()) return;
        if (panel_->isActiveWindow()) return;
        close();
    });
}
