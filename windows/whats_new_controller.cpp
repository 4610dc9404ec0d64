/*
 * Decides whether the notes of the running version are due, opens them in one window and settles
 * what follows when they close. showIfNeeded() weighs the opt-in, the release table and the
 * last-seen version in the defaults; show() then measures the content before the window is built.
 * A close by the user goes through close(), which stores the version and then marks the star
 * request done or calls the star prompt's hook, while a quit stores nothing. The window pointer is
 * shared by all of this, and both closing paths clear it.
 */
#include "windows/whats_new_controller.h"

#include "alerts/charge_glow_presenter.h"
#include "platform/localization.h"
#include "platform/motion_preference.h"
#include "platform/platform.h"
#include "platform/screen_provider.h"
#include "settings/menu_bar_settings.h"
#include "ui/window_count.h"
#include "windows/whats_new_view.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Falls back to the first listed screen when none is primary; with no screen at all, windowSize()
// gets nothing and leaves a showcase uncapped.
std::optional<double> primaryVisibleHeight() {
    ScreenProvider& screens = Platform::screenProvider();
    std::optional<ScreenInfo> screen = screens.primary();
    if (!screen) {
        const QList<ScreenInfo> all = screens.screens();
        if (all.isEmpty()) return std::nullopt;
        screen = all.first();
    }
    return screen->availableFrame.height();
}

}  // namespace

WhatsNewController& WhatsNewController::shared() {
    // The hooks are filled by position, and three of them share the type void(), so a swapped pair
    // would still compile.
    static WhatsNewController* controller = new WhatsNewController(
        Hooks{
            [] { return WhatsNewController::currentVersion(); },
            [] {
                // A key that was never stored counts as opted in.
                return Defaults::standard()
                    .boolean(QString::fromLatin1(MenuBarSettings::kShowWhatsNewKey))
                    .value_or(true);
            },
            [] { return primaryVisibleHeight(); },
            {},  // the star prompt's entries: wired by the owner of both controllers
            {},
            [] { return Platform::motionPreference().reduceMotion(); },
            [] { ChargeGlowPresenter::shared().present(ChargeAnimationStyle::singularity, true); },
        },
        Defaults::standard());
    return *controller;
}

WhatsNewController::WhatsNewController(Hooks hooks, Defaults defaults)
    : hooks_(std::move(hooks)), defaults_(std::move(defaults)) {}

void WhatsNewController::setStarPrompt(std::function<void()> showIfDue, std::function<void()> openRepositoryPage) {
    hooks_.starPromptShowIfDue = std::move(showIfDue);
    hooks_.openRepositoryPage = std::move(openRepositoryPage);
}

QString WhatsNewController::currentVersion() {
    return QCoreApplication::applicationVersion();
}

bool WhatsNewController::shouldShow(bool optedIn, const QString& version, bool hasNotes,
                                    const std::optional<QString>& lastSeen) {
    if (!optedIn || version.isEmpty() || !hasNotes) return false;
    // Any difference counts, not just a newer version: with "0.3.31" stored, both "0.4.0" and a
    // return to "0.3.30" are due, and so is a first run with nothing stored.
    return !lastSeen || *lastSeen != version;
}

bool WhatsNewController::shouldShow() const {
    const QString version = hooks_.currentVersion ? hooks_.currentVersion() : QString();
    const bool optedIn = hooks_.showWhatsNew ? hooks_.showWhatsNew() : true;
    const bool hasNotes = WhatsNewRelease::lookup(version) != nullptr;
    return shouldShow(optedIn, version, hasNotes,
                      defaults_.text(QString::fromLatin1(kLastWhatsNewVersionKey)));
}

WhatsNewController::WindowSize WhatsNewController::windowSize(bool showcase, double fittingHeight,
                                                              std::optional<double> visibleHeight) {
    if (!showcase) return {{kListWidth, std::max(kListMinimumHeight, fittingHeight)}, false};
    if (!visibleHeight || *visibleHeight <= 0) return {{kShowcaseWidth, fittingHeight}, false};
    // A visible height of 900 gives a cap of 860, so 800 of content keeps its height and 1000
    // becomes 860 with scrolling; at 420 the cap is 400, not 380.
    const double cap = std::max(kShowcaseMinimumCap, *visibleHeight - kScreenMargin);
    if (fittingHeight <= cap) return {{kShowcaseWidth, fittingHeight}, false};
    return {{kShowcaseWidth, cap}, true};
}

bool WhatsNewController::showIfNeeded() {
    if (shouldShow()) {
        show();
        return true;
    }
    const bool optedIn = hooks_.showWhatsNew ? hooks_.showWhatsNew() : true;
    // Opted in but without notes, the stored version stays as it was. Opted out, storing it keeps
    // the notes from appearing when the option is switched on later under the same version.
    if (!optedIn)
        defaults_.setText(QString::fromLatin1(kLastWhatsNewVersionKey),
                          hooks_.currentVersion ? hooks_.currentVersion() : QString());
    return false;
}

void WhatsNewController::show() {
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    const auto release = WhatsNewRelease::lookup(hooks_.currentVersion ? hooks_.currentVersion() : QString());
    if (!release) return;
    // From here no smart pointer owns the window; close() or forgetWindow() has to delete it.
    window_ = makeWindow(*release).release();
    new WindowCount::Guard(window_);
    window_->present();
}

std::unique_ptr<QWidget> WhatsNewController::makeContent(const WhatsNewRelease& release, bool scrolls) {
    const QString version = hooks_.currentVersion ? hooks_.currentVersion() : QString();
    auto onStar = [open = hooks_.openRepositoryPage] {
        if (open) open();
    };
    WhatsNewView::ShowcaseHooks showcase;
    if (release.showcase) {
        showcase.reduceMotion = hooks_.reduceMotion ? hooks_.reduceMotion() : false;
        showcase.play = hooks_.playSingularity;
    }
    return std::make_unique<WhatsNewView>(
        version, release, [this] { close(); }, scrolls, onStar, defaults_, showcase);
}

std::unique_ptr<LaunchWindow> WhatsNewController::makeWindow(const WhatsNewRelease& release) {
    std::unique_ptr<QWidget> content = makeContent(release, false);
    const double fitting = static_cast<WhatsNewView*>(content.get())->fittingSize().height();
    const std::optional<double> visible =
        release.showcase && hooks_.visibleScreenHeight ? hooks_.visibleScreenHeight() : std::nullopt;
    const WindowSize size = windowSize(release.showcase, fitting, visible);
    // The first content was built to be measured; if it has to be capped, a scrolling one replaces
    // it before the window takes it.
    if (size.scrolls) content = makeContent(release, true);
    // Rounded up, since cutting 612.3 to 612 would clip the content.
    const QSize points(int(std::ceil(size.size.width())), int(std::ceil(size.size.height())));
    // The content reaches under the band a titled window keeps for its buttons: the window is
    // exactly the content's size.
    auto window = std::make_unique<LaunchWindow>(
        content.release(), points,
        LaunchWindow::Options{QStringLiteral("brightwell-whats-new"),
                              localized(QString::fromUtf8("What’s new in Brightwell")), false});
    LaunchWindow* built = window.get();
    QObject::connect(built, &LaunchWindow::closeRequested, built, [this, built](bool byUser) {
        if (built != window_) return;  // a window built for inspection closes on its own
        // The window manager's close is the notes' own close action; the quit only forgets.
        if (byUser)
            close();
        else
            forgetWindow();
    });
    return window;
}

void WhatsNewController::markStarRequestDone(Defaults& defaults) {
    defaults.setInteger(QString::fromLatin1(kStarPromptRoundKey), kStarRequestDone);
}

// With no version stored, the same notes are due again at the next launch.
void WhatsNewController::forgetWindow() {
    if (!window_) return;
    window_->dismiss();
    window_->deleteLater();
    window_ = nullptr;
}

void WhatsNewController::close() {
    // A call that arrives while the first is still running, for example out of the star prompt's
    // hook, returns at once.
    if (closing_) return;
    closing_ = true;
    const QString version = hooks_.currentVersion ? hooks_.currentVersion() : QString();
    defaults_.setText(QString::fromLatin1(kLastWhatsNewVersionKey), version);
    if (window_) {
        window_->dismiss();
        // The call may come from a signal of this very window, so deletion waits for the event
        // loop. A QPointer stays set until then, so it is cleared by hand; otherwise the hook
        // called below would still see an open window.
        window_->deleteLater();
        window_ = nullptr;
    }
    const auto release = WhatsNewRelease::lookup(version);
    if (release && release->starBanner)
        markStarRequestDone(defaults_);
    else if (hooks_.starPromptShowIfDue)
        hooks_.starPromptShowIfDue();
    closing_ = false;
}
