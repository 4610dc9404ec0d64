#pragma once

#include "platform/defaults.h"
#include "windows/launch_window.h"
#include "windows/whats_new_release.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MenuBarSettings;

// Shows the notes of the running version once after an update, and hands over to the star prompt
// when they are closed. One process-wide instance, never freed.
class WhatsNewController {
public:
    static constexpr const char* kLastWhatsNewVersionKey = "lastWhatsNewVersion";
    static constexpr const char* kStarPromptRoundKey = "starPromptRound";
    static constexpr qint64 kStarRequestDone = 2;
    static constexpr double kListWidth = 520;
    static constexpr double kListMinimumHeight = 560;
    static constexpr double kShowcaseWidth = 820;
    static constexpr double kShowcaseMinimumCap = 400;
    static constexpr double kScreenMargin = 40;

    // What the controller reads and calls outside itself; the shared controller takes the process's own.
    struct Hooks {
        std::function<QString()> currentVersion;
        std::function<bool()> showWhatsNew;  // the user's opt-in
        // The height of the primary screen's visible area; nothing without a screen.
        std::function<std::optional<double>()> visibleScreenHeight;
        std::function<void()> starPromptShowIfDue;
        std::function<void()> openRepositoryPage;  // the star banner's page
        std::function<bool()> reduceMotion;        // the desktop's Reduce Motion, for the showcase
        std::function<void()> playSingularity;     // the showcase's play button
    };

    // The shared controller takes the process's own hooks except the star prompt's, which the
    // owner of both controllers wires with `setStarPrompt` (the star prompt reads this one).
    static WhatsNewController& shared();
    WhatsNewController(Hooks hooks, Defaults defaults);
    // Sets the star prompt's two hooks; windows made before keep the page they were made with.
    void setStarPrompt(std::function<void()> showIfDue, std::function<void()> openRepositoryPage);

    // The program's short version ("0.4.0"), or empty.
    static QString currentVersion();

    // The notes are due: opted in, a version with notes, and not the version last seen.
    static bool shouldShow(bool optedIn, const QString& version, bool hasNotes,
                           const std::optional<QString>& lastSeen);
    bool shouldShow() const;

    struct WindowSize {
        QSizeF size;
        bool scrolls = false;
        bool operator==(const WindowSize&) const = default;
    };
    // The list: 520 × max(560, fit). The showcase: 820 × fit, capped at max(400, visible − 40) of
    // the screen's visible height, scrolling when capped; without a screen or a height, uncapped.
    static WindowSize windowSize(bool showcase, double fittingHeight, std::optional<double> visibleHeight);

    // Opens the notes when due and answers whether they were due. Opted out, it marks the running
    // version as seen at every launch.
    bool showIfNeeded();
    // Fronts the open window, or opens one for the current version's notes.
    void show();
    // Builds the window and its content for a release, not shown; the self-test inspects it.
    std::unique_ptr<LaunchWindow> makeWindow(const WhatsNewRelease& release);
    // The notes' close action (also a close by the window manager): stores the version as seen,
    // closes the window, settles the star request or asks the star prompt.
    void close();

    // What closing the notes of a release with the star banner does to the star request: marks
    // its round as done, so the star prompt does not follow.
    static void markStarRequestDone(Defaults& defaults);

    LaunchWindow* window() const { return window_; }

private:
    std::unique_ptr<QWidget> makeContent(const WhatsNewRelease& release, bool scrolls);
    // The open window closed as the program quits: forgotten, nothing stored, nobody asked.
    void forgetWindow();

    Hooks hooks_;
    Defaults defaults_;
    QPointer<LaunchWindow> window_;
    bool closing_ = false;
};
