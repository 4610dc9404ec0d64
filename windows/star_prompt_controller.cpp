/*
 * Carries the star prompt from decision to window. At a launch it gathers the stored settings, the
 * version and the clock into the rule's inputs, records the launch, and opens the window if the
 * rule says so. The window's view calls back to star or to close. The previous version has to be
 * read before this launch's version overwrites it, so the first reading is kept in memory for
 * later calls.
 */
#include "windows/star_prompt_controller.h"

#include "platform/localization.h"
#include "ui/window_count.h"
#include "windows/launch_window.h"
#include "windows/star_prompt_view.h"
#include "windows/whats_new_controller.h"

#include <QDesktopServices>

#include <algorithm>
#include <cmath>

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

}  // namespace

StarPromptController& StarPromptController::shared() {
    static StarPromptController* controller = new StarPromptController;
    return *controller;
}

StarPromptController::StarPromptController(Defaults defaults, const Clock& clock)
    : repository(RepositoryAddress::configured()), defaults_(std::move(defaults)), clock_(clock) {
    whatsNewOptIn = [defaults = defaults_] { return defaults.boolean(key(kShowWhatsNewKey)).value_or(true); };
    currentVersion = [] { return WhatsNewController::currentVersion(); };
    openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

StarPromptController::~StarPromptController() {
    // The guarded pointer is null if the window is already destroyed, and deleting null does
    // nothing.
    delete window_.data();
}

std::optional<QString> StarPromptController::previousLaunchedVersion() const {
    if (std::optional<QString> launched = defaults_.text(key(kLastLaunchedVersionKey))) return launched;
    return defaults_.text(key(kLastWhatsNewVersionKey));
}

void StarPromptController::recordLaunch() {
    // A second call would read back the version the first one wrote, so only the first captures. A
    // missing version still fills the outer optional, which stops another try.
    if (!previousAtLaunch_) previousAtLaunch_ = previousLaunchedVersion();
    defaults_.setText(key(kLastLaunchedVersionKey), currentVersion ? currentVersion() : QString());
}

qint64 StarPromptController::storedRound(const Defaults& defaults) {
    return defaults.integer(key(kRoundKey)).value_or(0);
}

std::optional<double> StarPromptController::installDate(const Defaults& defaults) {
    std::optional<double> stored = defaults.real(key(kInstallDateKey));
    // A whole number written by hand reads as an integer.
    if (!stored) {
        if (const std::optional<qint64> whole = defaults.integer(key(kInstallDateKey)))
            stored = static_cast<double>(*whole);
    }
    // Infinite and not-a-number values count as no date too, so the rule subtracts only finite
    // seconds.
    if (!stored || !std::isfinite(*stored) || *stored <= 0) return std::nullopt;
    return stored;
}

bool StarPromptController::recordInstallDateIfAbsent(Defaults& defaults, Date now) {
    if (defaults.contains(key(kInstallDateKey))) return false;
    defaults.setReal(key(kInstallDateKey), now.unixSeconds());
    return true;
}

StarPromptInputs StarPromptController::inputs() const {
    StarPromptInputs inputs;
    inputs.currentVersion = currentVersion ? currentVersion() : QString();
    // Once the launch is recorded, the stored key holds the running version; the captured value
    // still tells the two apart.
    inputs.previousVersion = previousAtLaunch_ ? *previousAtLaunch_ : previousLaunchedVersion();
    inputs.whatsNewOptIn = whatsNewOptIn ? whatsNewOptIn() : true;
    inputs.round = storedRound(defaults_);
    inputs.starred = defaults_.boolean(key(kStarredKey)).value_or(false);
    inputs.installDate = installDate(defaults_);
    inputs.now = clock_.now().unixSeconds();
    return inputs;
}

StarPromptVerdict StarPromptController::showIfDue() {
    const StarPromptVerdict verdict = starPromptVerdict(inputs());
    recordLaunch();
    if (verdict == StarPromptVerdict::due) show();
    return verdict;
}

void StarPromptController::show() {
    if (window_) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    // Stored on opening, not on an answer, so the prompt is used up however the window goes away:
    // round 2 is above the last allowed round, 1.
    defaults_.setInteger(key(kRoundKey), kShownRound);
    window_ = makeWindow();
    new WindowCount::Guard(window_);
    window_->present();
}

LaunchWindow* StarPromptController::makeWindow() {
    auto* view = new StarPromptView([this] { star(); }, [this] { close(); }, repository,
                                    LaunchWindow::kTitleBandHeight);
    const double content = std::max(kMinimumContentHeight, view->fittingHeight());
    const QSize frame(kWidth, static_cast<int>(std::ceil(content + LaunchWindow::kTitleBandHeight)));
    auto* window = new LaunchWindow(
        view, frame,
        {QStringLiteral("brightwell-star-prompt"), localized(QStringLiteral("Enjoying Brightwell?")), false});
    // The window manager's close is "Not now".
    QObject::connect(window, &LaunchWindow::closeRequested, window, [this] { close(); });
    return window;
}

void StarPromptController::star() {
    // The star is stored whether or not the page then opens.
    defaults_.setBoolean(key(kStarredKey), true);
    openRepositoryPage();
    close();
}

bool StarPromptController::openRepositoryPage() {
    // The address is checked to be https when it is read; nothing else is ever opened.
    if (!repository || !openURL) return false;
    return openURL(repository->url);
}

void StarPromptController::close() {
    if (window_) {
        window_->dismiss();
        // The call may come from a button inside this window, so deletion waits for the event
        // loop. Clearing the pointer at once lets the next show() build a new window.
        window_->deleteLater();
        window_ = nullptr;
    }
}
