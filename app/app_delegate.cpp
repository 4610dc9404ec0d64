#include "app/app_delegate.h"

#include "alerts/charge_glow_presenter.h"
#include "alerts/notification_mirror.h"
#include "alerts/smart_alert_samples.h"
#include "alerts/smart_alert_presenter.h"
#include "alerts/sticky_walkthrough.h"
#include "app/app_services.h"
#include "app/status_item_controller.h"
#include "app/system_shortcuts.h"
#include "platform/clock.h"
#include "platform/date.h"
#include "platform/termination_signals.h"
#include "settings/menu_bar_settings.h"
#include "ui/window_count.h"
#include "windows/onboarding_controller.h"
#include "windows/star_prompt_controller.h"
#include "windows/whats_new_controller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

#include <cstdio>
#include <functional>

AppDelegate::Switches AppDelegate::Switches::fromArguments(const QStringList& arguments) {
    Switches switches;
    const qsizetype alert = arguments.indexOf(QStringLiteral("--testalert"));
    if (alert >= 0 && alert + 1 < arguments.size()) switches.testAlert = arguments.at(alert + 1);
    switches.testSticky = arguments.contains(QStringLiteral("--teststicky"));
    switches.testStarPrompt = arguments.contains(QStringLiteral("--teststarprompt"));
    switches.testGlow = arguments.contains(QStringLiteral("--testglow"));
    switches.testPanel = arguments.contains(QStringLiteral("--testpanel"));
    switches.diagnostics = arguments.contains(QStringLiteral("--testiconloss")) ||
                           arguments.contains(QStringLiteral("--energylog"));
    return switches;
}

AppDelegate::TerminateReply AppDelegate::terminationRule(bool userRequestedQuit, bool systemQuit) {
    if (userRequestedQuit || systemQuit) return TerminateReply::Now;
    return TerminateReply::Cancel;
}

AppDelegate::AppDelegate(Switches switches, QObject* parent)
    : QObject(parent), switches_(std::move(switches)) {}

void AppDelegate::applicationDidFinishLaunching() {
    AppServices::shared().start();
    StatusItemController::shared().install();
    // A click on the desktop's copy of the low-battery pill brings the panel up.
    NotificationMirror::shared().setShowPanel([] { StatusItemController::shared().showPanel(); });
    if (Defaults::standard().boolean(QString::fromLatin1(kLowNotificationCenterKey)) == true)
        NotificationMirror::shared().activate();
    wireLaunchWindows();
    // Onboarding shows the panel's readings, health included, not a reading of its own.
    OnboardingController::shared().monitor = AppServices::shared().monitor();
    // The four battery questions; the program runs on without them where the bus has no room.
    SystemShortcuts::registerOnSessionBus();
    QMetaObject::invokeMethod(this, &AppDelegate::showLaunchWindows, Qt::QueuedConnection);
    armTestSwitches();
}

void AppDelegate::wireLaunchWindows() {
    // The star prompt asks the user's what's-new opt-in of the running settings.
    StarPromptController::shared().whatsNewOptIn = [] {
        const MenuBarSettings* settings = AppServices::shared().menuBar();
        return settings == nullptr || settings->showWhatsNew();
    };
    // Closing the notes hands over to the star prompt; their star banner opens its page.
    WhatsNewController::shared().setStarPrompt([] { StarPromptController::shared().showIfDue(); },
                                               [] { StarPromptController::shared().openRepositoryPage(); });
    // Onboarding ends in the panel ("Open Brightwell" on its last page).
    OnboardingController::shared().afterFinish = [] { StatusItemController::shared().openPanel(); };
}

void AppDelegate::showLaunchWindows() {
    Defaults defaults = Defaults::standard();
    // The first start's moment, from which the star prompt counts its week; written once.
    StarPromptController::recordInstallDateIfAbsent(defaults, Clock::system().now());
    if (defaults.boolean(QString::fromLatin1(OnboardingController::kHasOnboardedKey)) == true) {
        if (WhatsNewController::shared().showIfNeeded())
            StarPromptController::shared().recordLaunch();
        else
            StarPromptController::shared().showIfDue();
        return;
    }
    OnboardingController::shared().show();
    // A new user is not shown the notes of the version just installed.
    defaults.setText(QString::fromLatin1(kLastWhatsNewVersionKey), WhatsNewController::currentVersion());
    StarPromptController::shared().recordLaunch();
}

namespace {

// "[test] starprompt wait begins 1797500000.123": a test switch's wait, stamped with the wall
// clock in Unix seconds, so a script times the wait itself instead of a slow start around it.
void noteTestWait(const char* name, const char* moment) {
    std::fprintf(stderr, "[test] %s wait %s %.3f\n", name, moment, Date::now().unixSeconds());
    std::fflush(stderr);
}

// Runs `work` `delaySeconds` from now, noting on standard error when the wait begins and ends.
void afterTestWait(const char* name, double delaySeconds, QObject* context, std::function<void()> work) {
    noteTestWait(name, "begins");
    Scheduler::main().after(delaySeconds, context, [name, work = std::move(work)] {
        noteTestWait(name, "ends");
        work();
    });
}

}  // namespace

void AppDelegate::armTestSwitches() {
    if (switches_.testAlert) {
        afterTestWait("alert", kTestAlertDelaySeconds, this, [kind = *switches_.testAlert] {
            SmartAlertPresenter::shared().present(SmartAlertSamples::sample(kind));
        });
    }
    if (switches_.testSticky) runStickyWalkthrough();
    if (switches_.testStarPrompt)
        afterTestWait("starprompt", kTestStarPromptDelaySeconds, this, [] { StarPromptController::shared().show(); });
    if (switches_.testGlow) {
        afterTestWait("glow", kTestGlowDelaySeconds, this,
                      [] { ChargeGlowPresenter::shared().present(std::nullopt, false); });
    }
    if (switches_.testPanel)
        afterTestWait("panel", kTestPanelDelaySeconds, this, [] { StatusItemController::shared().openPanel(); });
}

bool AppDelegate::applicationShouldHandleReopen() {
    StatusItemController::shared().ensureVisible(false);
    return true;
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate(bool systemQuit) {
    if (switches_.diagnostics) {
        std::fprintf(stderr, "[qa] applicationShouldTerminate: userRequestedQuit=%s\n",
                     WindowCount::userRequestedQuit() ? "true" : "false");
        std::fflush(stderr);
    }
    return terminationRule(WindowCount::userRequestedQuit(), systemQuit);
}

void AppDelegate::installQuitHandling() {
    QCoreApplication::instance()->installEventFilter(this);
    connect(&TerminationSignals::install(), &TerminationSignals::received, this,
            [this](int) { systemQuitRequested(); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The session manager asks for the data first and ends the program after.
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { systemQuitPending_ = true; });
    }
}

void AppDelegate::systemQuitRequested() {
    systemQuitPending_ = true;
    QCoreApplication::quit();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit) return false;
    // Refused: swallowed here, so the application never sees it.
    return applicationShouldTerminate(systemQuitPending_) == TerminateReply::Cancel;
}
