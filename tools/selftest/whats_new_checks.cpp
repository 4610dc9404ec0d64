/*
 * Checks when the "what's new" dialog may appear and how its window is sized. The rule cases pass
 * fixed versions to shouldShow(), so they don't depend on the running version; testWhatsNew() runs
 * them first and then looks up the running version's notes. Without notes it reports that and
 * stops, so the window and showcase checks run only for a release that has them.
 */
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "windows/whats_new_controller.h"
#include "windows/whats_new_release.h"

#include <QWidget>

#include <memory>

namespace SelfTest {

namespace {

// The smallest window the notes may have: the list's floor, a little narrower than either width.
constexpr int kLeastWidth = 400;
constexpr int kLeastHeight = 560;

// A showcase that needs 913 points, on a laptop's short screen and on a tall one.
constexpr double kShowcaseNeed = 913;
constexpr double kShortScreen = 768;
constexpr double kTallScreen = 1080;
// The window height expected on the 768 screen, 40 less than the screen itself.
constexpr double kShortScreenHeight = 728;

// The rule checks need notes to exist for kCurrent and none for kWithoutNotes; adding notes for
// the latter would make its case fail.
const QString kLastSeen = QStringLiteral("0.3.21");
const QString kCurrent = QStringLiteral("0.3.22");
const QString kWithoutNotes = QStringLiteral("0.3.23");

bool hasNotes(const QString& version) {
    return WhatsNewRelease::lookup(version) != nullptr;
}

QString sizeDetail(const QSize& size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

}  // namespace

void testWhatsNewRules() {
    // The arguments are the switch, the version, whether it has notes and the version last seen.
    // This case lets the dialog through; those below alter the input they test, so that a refusal
    // can be traced to it.
    check("what's new: shows once for a new version",
          WhatsNewController::shouldShow(true, kCurrent, hasNotes(kCurrent), kLastSeen));
    check("what's new: not shown twice for the same version",
          !WhatsNewController::shouldShow(true, kCurrent, hasNotes(kCurrent), kCurrent));
    check("what's new: silent when the release has no notes",
          !WhatsNewController::shouldShow(true, kWithoutNotes, hasNotes(kWithoutNotes), kLastSeen));
    check("what's new: switched off suppresses it",
          !WhatsNewController::shouldShow(false, kCurrent, hasNotes(kCurrent), kLastSeen));
    check("what's new: switched off suppresses even a first-ever launch",
          !WhatsNewController::shouldShow(false, kCurrent, hasNotes(kCurrent), std::nullopt));
    check("what's new: no version string means no dialog",
          !WhatsNewController::shouldShow(true, QString(), hasNotes(QString()), kLastSeen));
}

void testWhatsNew() {
    testWhatsNewRules();

    const QString version = WhatsNewController::currentVersion();
    const auto release = WhatsNewRelease::lookup(version);
    if (!release) {
        info("no release notes for " + version +
             QString::fromUtf8(" — silent maintenance release, dialog suppressed — soft"));
        return;
    }
    // Notes with something to show: an intro over the showcase or over at least one row.
    check("what's new: current version has release notes",
          !release->intro.isEmpty() && (release->showcase || !release->items.isEmpty()));

    // Built and measured, never shown: the window count stays as it was.
    {
        // The pointer owns the window, which is deleted at the end of this block, after its size
        // has been read.
        std::unique_ptr<QWidget> window = WhatsNewController::shared().makeWindow(*release);
        const QSize size = window->size();
        check("what's new window is visible-sized",
              size.width() >= kLeastWidth && size.height() >= kLeastHeight, sizeDetail(size));
        window->close();
    }

    const WhatsNewController::WindowSize shortScreen =
        WhatsNewController::windowSize(true, kShowcaseNeed, kShortScreen);
    const WhatsNewController::WindowSize tallScreen =
        WhatsNewController::windowSize(true, kShowcaseNeed, kTallScreen);
    // A need of 913 is more than 768 offers, so the window is held to 728 and scrolls; 1080 has
    // room, so it gets the full 913 and doesn't scroll.
    const bool fits = shortScreen.size.height() == kShortScreenHeight && shortScreen.scrolls &&
                      tallScreen.size.height() == kShowcaseNeed && !tallScreen.scrolls;
    const QString detail = QString::fromUtf8("768 → %1 scrolls %2, 1080 → %3")
                               .arg(int(shortScreen.size.height()))
                               .arg(shortScreen.scrolls ? "true" : "false")
                               .arg(int(tallScreen.size.height()));
    check("what's new showcase fits a short screen and scrolls", fits, detail);
}

}  // namespace SelfTest
