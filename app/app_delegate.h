#pragma once

#include "platform/defaults.h"
#include "platform/scheduler.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QSessionManager;

// Turns the finished launch into the running status-area program: wires the services, installs the
// status item, mirrors low-battery alerts when asked, shows the first-run or later-run windows one
// turn later, and arms the developer test switches. It also decides which requests to quit are let
// through: the user's own quit (from the panel or the settings) and the system's (a termination
// signal or the end of the desktop session); every other quit request is refused.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    static constexpr double kTestAlertDelaySeconds = 0.8;
    static constexpr double kTestStarPromptDelaySeconds = 1.0;
    static constexpr double kTestGlowDelaySeconds = 0.8;
    static constexpr double kTestPanelDelaySeconds = 1.4;
    static constexpr const char* kLastWhatsNewVersionKey = "lastWhatsNewVersion";
    static constexpr const char* kLowNotificationCenterKey = "alertLowNotificationCenter";

    // The launch switches.
    struct Switches {
        std::optional<QString> testAlert;  // "--testalert <kind>"
        bool testSticky = false;           // "--teststicky"
        bool testStarPrompt = false;       // "--teststarprompt"
        bool testGlow = false;             // "--testglow"
        bool testPanel = false;            // "--testpanel"
        bool diagnostics = false;          // "--testiconloss" or "--energylog"

        static Switches fromArguments(const QStringList& arguments);
        // Whether any switch asks this process to show or log something.
        bool any() const { return testAlert || testSticky || testStarPrompt || testGlow || testPanel || diagnostics; }
    };

    enum class TerminateReply { Now, Cancel };
    // The rule: the user's own quit, or one the system asks for, goes through; nothing else does.
    static TerminateReply terminationRule(bool userRequestedQuit, bool systemQuit);

    explicit AppDelegate(Switches switches, QObject* parent = nullptr);

    // The launch sequence; call once, on the main loop, when the application has started.
    void applicationDidFinishLaunching();
    // Closing the last window never quits.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // Another start asked this one to show itself: the item is checked (not forced), and yes.
    bool applicationShouldHandleReopen();
    // Decides one quit request; `systemQuit` for a termination signal or the session's end.
    TerminateReply applicationShouldTerminate(bool systemQuit);

    // Routes every way of quitting through the rule: the application's quit requests, the
    // termination signals and the end of the desktop session.
    void installQuitHandling();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Wires the launch windows' controllers to each other and to the running settings.
    static void wireLaunchWindows();
    // The launch windows, one turn after the launch: the install date when none is stored, then
    // onboarding on the first run, else the what's-new window or the star prompt.
    void showLaunchWindows();

private:
    void armTestSwitches();
    void systemQuitRequested();

    Switches switches_;
    bool systemQuitPending_ = false;
};
