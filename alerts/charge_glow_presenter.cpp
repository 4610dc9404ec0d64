/*
 * Plays one charge animation at a time in a transparent window that lets input through and covers
 * a single screen. A request picks the screen and style, then tries the renderer; if that is
 * unavailable, styles other than singularity fall back to a drawn view. The window pointer doubles
 * as the sign that a play is running, so it is set before a view starts and cleared when the play
 * is dismissed. Both views end by calling back into the same dismissal that quitting and
 * destruction use. Settings, battery reading and ports are fetched again for each play, while the
 * program's arguments are read once for the shared presenter.
 */
#include "alerts/charge_glow_presenter.h"

#include "alerts/charge_glow_view.h"
#include "alerts/charge_label.h"
#include "alerts/charge_renderer.h"
#include "alerts/charge_shader_view.h"
#include "alerts/charge_timing.h"
#include "alerts/charge_uniforms.h"
#include "alerts/comet_palette.h"
#include "platform/freed_memory.h"
#include "platform/motion_preference.h"
#include "platform/platform.h"
#include "platform/scheduler.h"
#include "platform/uptime.h"
#include "platform/window_hints.h"
#include "settings/alert_settings.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegion>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcCharge, "app.brightwell.charge")

const QString kDrawnPillSwitch = QStringLiteral("--qaisland");
// With this argument the overlay stays under the window manager's control; without it, the window
// bypasses the manager on X11.
const QString kFloatSwitch = QStringLiteral("--glowfloat");
// Stands in for the battery level in the uniforms when there is no snapshot, giving 0.5.
constexpr double kPercentWithoutReading = 50;

QString kindName(ChargerPort::Kind kind) {
    return kind == ChargerPort::Kind::magSafe ? QStringLiteral("magSafe") : QStringLiteral("usbC");
}

}  // namespace

// The window has no parent widget, so whoever makes it must also delete it.
ChargeOverlayWindow::ChargeOverlayWindow(bool floatLevel)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                           (floatLevel ? Qt::WindowFlags() : Qt::X11BypassWindowManagerHint)) {
    setObjectName(QStringLiteral("chargeOverlay"));
    // How scripts and tests find the window on X11 (WM_WINDOW_ROLE); nobody sees it.
    setWindowRole(QStringLiteral("brightwell-charge"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the overlay must not take keyboard focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

// The view must already be a child of this window when this is called, since direct children are
// resized here to fill it. A fractional frame is rounded outwards, so the window covers it
// completely. Geometry, hints and input shape are in place before the window appears.
void ChargeOverlayWindow::showOver(const QRectF& frame) {
    setGeometry(frame.toAlignedRect());
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
    WindowHints::skipTaskbarAndPager(this);
    WindowHints::nameNoTransientParent(this);
    winId();  // the native window, for its input shape
    WindowHints::setInputShape(this, QRegion());
    show();
}

ChargeGlowPresenter& ChargeGlowPresenter::shared() {
    // Created on first use and never deleted, so its destructor does not run at exit; the
    // connection to aboutToQuit ends a running play instead. The application object must exist
    // before the first call, or that connection is not made and the arguments are not available.
    static ChargeGlowPresenter* presenter = [] {
        Environment env;
        env.screens = &Platform::screenProvider();
        env.motion = &Platform::motionPreference();
        env.renderer = &ChargeRenderer::shared();
        env.scheduler = &Scheduler::main();
        env.uptime = &Uptime::system();
        env.defaults = [] { return Defaults::standard(); };
        env.ports = [] { return ChargerPort::scan(); };
        env.arguments = QCoreApplication::arguments();
        env.randomSeed = [] { return QRandomGenerator::global()->generateDouble(); };
        return new ChargeGlowPresenter(std::move(env));
    }();
    return *presenter;
}

// The screens, motion, scheduler and uptime pointers and the defaults function are used without a
// check, so the environment must supply them. The renderer may be null, and the port and seed
// functions may be empty.
ChargeGlowPresenter::ChargeGlowPresenter(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
    // A play still running when the program quits ends first, with its frame in flight, before
    // the application's objects go.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &ChargeGlowPresenter::dismiss);
}

ChargeGlowPresenter::~ChargeGlowPresenter() {
    dismiss();
}

// Prefers the first screen with a top inset, then the primary screen, then the first one listed.
// With no screens at all it returns nothing and the play is skipped.
std::optional<ScreenInfo> ChargeGlowPresenter::notchScreen() const {
    const QList<ScreenInfo> screens = env_.screens->screens();
    for (const ScreenInfo& screen : screens)
        if (screen.topSafeAreaInset > 0) return screen;
    if (std::optional<ScreenInfo> primary = env_.screens->primary()) return primary;
    if (!screens.isEmpty()) return screens.front();
    return std::nullopt;
}

// Takes the notch to be the gap between the leftmost and rightmost usable areas beside it, as deep
// as the top inset. Areas spanning 0 to 620 and 820 to 1440 on a screen starting at 0, with an
// inset of 32, give a rectangle at x 620, 200 wide and 32 high.
std::optional<QRectF> ChargeGlowPresenter::notchRect(const ScreenInfo& screen) {
    if (screen.topSafeAreaInset <= 0 || screen.auxiliaryTopAreas.size() < 2) return std::nullopt;
    QList<QRectF> areas = screen.auxiliaryTopAreas;
    // Sorted here so that the result does not depend on the order in which the areas are listed.
    std::sort(areas.begin(), areas.end(),
              [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    // Subtracting the frame's left edge makes the rectangle relative to its own screen, so a
    // second monitor further right gives the same numbers.
    const double left = areas.front().right() - screen.frame.left();
    const double right = areas.back().left() - screen.frame.left();
    if (!(left < right)) return std::nullopt;
    return QRectF(left, 0, right - left, screen.topSafeAreaInset);
}

// Builds the text for the log, such as "magSafe@1+power,usbC@2". Ports with nothing connected are
// left out, so an empty result means no connected port is known.
QString ChargeGlowPresenter::portsText(const std::vector<ChargerPort::Port>& ports) {
    QStringList words;
    for (const ChargerPort::Port& port : ports) {
        if (!port.connected) continue;
        words << kindName(port.kind) + "@" + QString::number(port.number) +
                     (port.supplying ? QStringLiteral("+power") : QString());
    }
    return words.join(',');
}

// Without a given style, the stored one is played. The force flag overrides just the
// reduced-motion check; a running play or a missing compositor still stops the request.
void ChargeGlowPresenter::present(std::optional<ChargeAnimationStyle> style, bool force) {
    if (window_) return;  // one play at a time: never restarted or stacked
    const std::optional<ScreenInfo> screen = notchScreen();
    if (!screen) return;
    const Defaults defaults = env_.defaults();
    const ChargeAnimationStyle chosen = style.value_or(AlertSettings::readAnimationStyle(defaults));
    const QString name = ChargeAnimationStyles::caseName(chosen);
    if (!env_.screens->compositorRunning()) {
        // Without a compositor the overlay's transparent pixels would show black over the whole
        // screen for seconds.
        qCInfo(lcCharge, "charge animation %s not played: no compositing manager draws the screen",
               qUtf8Printable(name));
        return;
    }
    const std::optional<QRectF> notch = notchRect(*screen);
    // Singularity has no drawn counterpart, so this branch returns even when rendering fails
    // instead of going on to the fallback below.
    if (chosen == ChargeAnimationStyle::singularity) {
        if (!force && env_.motion->reduceMotion()) {
            qCInfo(lcCharge, "charge animation singularity not played: the desktop asks to reduce motion");
            return;
        }
        if (!presentRendered(chosen, *screen, notch))
            qCInfo(lcCharge, "charge animation singularity not played: no renderer");
        return;
    }
    if (!presentRendered(chosen, *screen, notch)) presentDrawn(*screen, notch);
}

ChargeOverlayWindow* ChargeGlowPresenter::makeWindow() const {
    return new ChargeOverlayWindow(env_.arguments.contains(kFloatSwitch));
}

// Returns false before making a window or changing any state, which lets the caller fall back to
// the drawn view. True means that the view has been started.
bool ChargeGlowPresenter::presentRendered(ChargeAnimationStyle style, const ScreenInfo& screen,
                                          const std::optional<QRectF>& notch) {
    if (env_.renderer == nullptr || !env_.renderer->isAvailable()) return false;
    const Defaults defaults = env_.defaults();
    const QSizeF size = screen.frame.size();
    // Converts the notch from points to fractions of the screen's height. With no notch, the
    // island is the fallback pill, so the light still has a place to land.
    const ChargeGeometry::Island island =
        ChargeGeometry::island(notch, env_.arguments.contains(kDrawnPillSwitch), size.width(), size.height());
    // The snapshot function may be unset or may have no reading; the play goes ahead in both cases
    // with substitute values.
    const std::optional<BatterySnapshot> reading = snapshot ? snapshot() : std::nullopt;
    const CometPalette& palette = CometPalette::at(AlertSettings::readPaletteIndex(style, defaults));
    const std::vector<ChargerPort::Port> ports = env_.ports ? env_.ports() : std::vector<ChargerPort::Port>{};
    const double side = ChargerPort::side(ports);
    const QString from = portsText(ports);
    if (from.isEmpty()) {
        qCInfo(lcCharge, "charge animation side %.0f, with no connected port known", side);
    } else {
        qCInfo(lcCharge, "charge animation side %.0f from %s", side, qUtf8Printable(from));
    }

    const ChargeAnimationStyles::Timing timing = ChargeAnimationStyles::timing(
        style, AlertSettings::readGlowLaps(defaults), AlertSettings::readSpeedScale(defaults));
    ChargeUniforms uniforms;
    uniforms.res = Vec2{0, 0};
    uniforms.t = 0;
    uniforms.setIsland(island);
    uniforms.side = static_cast<float>(side);
    std::optional<qint64> watts;
    // The wattage stays absent both without a reading and without an adapter, and the power scale
    // is worked out from that absence.
    if (reading && reading->adapter) watts = reading->adapter->watts;
    uniforms.w = ChargeUniforms::powerScale(watts);
    // Turns the percentage into a fraction, so 80 becomes 0.8.
    uniforms.b =
        static_cast<float>((reading ? static_cast<double>(reading->percent) : kPercentWithoutReading) / 100);
    uniforms.setPalette(palette);
    uniforms.setTiming(timing);
    uniforms.peak = 1;  // the screen's extended-range headroom is not known here
    uniforms.seed = static_cast<float>(env_.randomSeed ? env_.randomSeed() : 0);
    // The conditional applies to the whole "or": singularity gets the shade whatever the backdrop
    // setting says, and other styles follow the setting.
    uniforms.shade =
        style == ChargeAnimationStyle::singularity || AlertSettings::readGlowBackdrop(defaults) ? 1 : 0;

    const ChargeLabel label =
        ChargeLabel::make(reading ? reading->percent : 0, reading ? reading->timeToFullMinutes : std::nullopt,
                          p3Components(p3Color(palette.brand)), size.height());
    ChargeOverlayWindow* window = makeWindow();
    // The callback holds a guarded pointer, so a view that finishes after the presenter is gone
    // does nothing.
    QPointer<ChargeGlowPresenter> self(this);
    auto* view = new ChargeShaderView(
        size.toSize(), style, timing.duration, uniforms, island, label,
        [self] {
            if (self) self->dismiss();
        },
        *env_.renderer, *env_.scheduler, *env_.uptime, window);
    // Both pointers are stored before the view starts, so a finish reported during the start would
    // find the window and close it. The window is shown first because that is what gives the view
    // its size.
    window_ = window;
    shaderView_ = view;
    window->showOver(screen.frame);
    view->start();
    return true;
}

// Passes the notch on as a rectangle in points, without turning it into an island, and takes its
// colours from the glow colour setting rather than from a style's palette.
void ChargeGlowPresenter::presentDrawn(const ScreenInfo& screen, const std::optional<QRectF>& notch) {
    const Defaults defaults = env_.defaults();
    ChargeGlowView::Config config;
    config.size = screen.frame.size();
    config.notch = notch;
    config.laps = AlertSettings::readGlowLaps(defaults);
    config.speedScale = AlertSettings::readSpeedScale(defaults);
    config.palette = CometPalette::at(AlertSettings::readGlowColor(defaults));
    config.backdrop = AlertSettings::readGlowBackdrop(defaults);
    ChargeOverlayWindow* window = makeWindow();
    QPointer<ChargeGlowPresenter> self(this);
    auto* view = new ChargeGlowView(
        config,
        [self] {
            if (self) self->dismiss();
        },
        *env_.scheduler, *env_.uptime, window);
    // Recorded before showing and starting, in the same order as for a rendered play, so that
    // dismissal can find the window and view.
    window_ = window;
    glowView_ = view;
    window->showOver(screen.frame);
    view->begin();
}

// May be called at any time, even with nothing playing. The views are stopped while they and their
// window still exist. Memory is handed back half a second after the renderer's idle-thread time
// has passed.
void ChargeGlowPresenter::dismiss() {
    if (shaderView_) shaderView_->stop();
    if (glowView_) glowView_->stop();
    shaderView_ = nullptr;
    glowView_ = nullptr;
    // A repeated call ends here, so the window is not deleted twice and no second memory release
    // is scheduled.
    if (!window_) return;
    // The finish arrives from inside the view's own step: the window goes once that has returned.
    ChargeOverlayWindow* window = window_;
    // Clearing the pointer before the window is destroyed lets a new play begin while the old
    // window still waits for deletion.
    window_ = nullptr;
    window->hide();
    window->deleteLater();
    // A play's frames were made on the renderer's threads, which end a while after the last one;
    // the heap they used is then handed back, so memory returns to its level before the play.
    env_.scheduler->after(ChargeRenderer::kIdleThreadMilliseconds / 1000.0 + 0.5, this, [] { returnFreedMemory(); });
}
