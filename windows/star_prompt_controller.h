#pragma once

#include "platform/clock.h"
#include "platform/defaults.h"
#include "windows/launch_window.h"
#include "windows/repository_address.h"
#include "windows/star_prompt_rule.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Asks the user once to star the project's source repository: at the first launch after an
// update, at least a week after the install, while the repository is not starred and the user
// still wants the notes of new versions. One process-wide instance, never freed. It owns the
// rule's settings, the window and its two actions (star, not now).
class StarPromptController {
public:
    static constexpr const char* kLastLaunchedVersionKey = "starPromptLastLaunchedVersion";
    static constexpr const char* kLastWhatsNewVersionKey = "lastWhatsNewVersion";
    static constexpr const char* kRoundKey = "starPromptRound";
    static constexpr const char* kStarredKey = "starPromptStarred";
    // The moment of the first start, in seconds since 1970 (a real).
    static constexpr const char* kInstallDateKey = "starPromptInstallDate";
    static constexpr const char* kShowWhatsNewKey = "showWhatsNew";
    static constexpr qint64 kShownRound = 2;
    static constexpr int kWidth = 440;
    static constexpr double kMinimumContentHeight = 360;

    static StarPromptController& shared();
    explicit StarPromptController(Defaults defaults = Defaults::standard(),
                                  const Clock& clock = Clock::system());
    ~StarPromptController();
    StarPromptController(const StarPromptController&) = delete;
    StarPromptController& operator=(const StarPromptController&) = delete;

    // What the rule reads from the rest of the program; the service container wires the first to
    // the menu-bar settings. By default: the stored opt-in (on when absent), the program's
    // version, and the desktop's browser.
    std::function<bool()> whatsNewOptIn;
    std::function<QString()> currentVersion;
    std::function<bool(const QUrl&)> openURL;
    // The page the Star buttons open (the build's address).
    std::optional<RepositoryAddress> repository;

    // The version recorded at the last launch, else the last version whose notes were seen.
    std::optional<QString> previousLaunchedVersion() const;
    // Captures the version launched before this process (once per process), then records this
    // launch's version.
    void recordLaunch();
    // Not yet captured (none), or captured with a version or with none known.
    const std::optional<std::optional<QString>>& previousAtLaunch() const { return previousAtLaunch_; }

    // The rule's inputs as they stand.
    StarPromptInputs inputs() const;
    // Decides, records the launch whatever the outcome, and shows the window when due.
    StarPromptVerdict showIfDue();
    // Shows the window, or fronts the open one.
    void show();
    // The window around the prompt: 440 points wide, its content as tall as the prompt needs and
    // at least 360, plus the title band above the rows.
    LaunchWindow* makeWindow();
    // Stores the star, opens the repository's page and closes.
    void star();
    // Opens the repository's page in the browser (the what's-new star banner's page too); false
    // when the build has no address or the page did not open.
    bool openRepositoryPage();
    // Closes the window (also "Not now", Escape and a close by the window manager).
    void close();

    LaunchWindow* window() const { return window_; }

    // The stored round: 0 when absent.
    static qint64 storedRound(const Defaults& defaults);
    // The stored install date: none when absent or not after 1970.
    static std::optional<double> installDate(const Defaults& defaults);
    // Stores `now` as the install date unless one is stored; true when it stored it.
    static bool recordInstallDateIfAbsent(Defaults& defaults, Date now);

private:
    Defaults defaults_;
    const Clock& clock_;
    QPointer<LaunchWindow> window_;
    std::optional<std::optional<QString>> previousAtLaunch_;
};
