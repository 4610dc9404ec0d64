#pragma once

#include "battery/battery_monitor.h"
#include "platform/defaults.h"
#include "windows/launch_window.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

// The first-run onboarding window: built on the first show, brought to the front on later shows,
// and closed by its own finish, which records that onboarding is done and hands over to
// `afterFinish`. A close from the window's close control, Escape or the window manager forgets
// the window but records nothing, so onboarding returns at the next start. The window counts
// itself open for as long as it lives.
class OnboardingController {
public:
    static constexpr const char* kHasOnboardedKey = "hasOnboarded";
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 560;

    static OnboardingController& shared();
    explicit OnboardingController(Defaults defaults = Defaults::standard());
    ~OnboardingController();
    OnboardingController(const OnboardingController&) = delete;
    OnboardingController& operator=(const OnboardingController&) = delete;

    // Makes the onboarding view with the callback its last button and Skip call: the real pages,
    // no forced step, not revealed at the start, reading `monitor` when one is set. Tests may put
    // their own in its place.
    std::function<std::unique_ptr<QWidget>(std::function<void()> onFinish)> makeView;
    // The program's readings, which the pages take and follow, as the panel does; without one
    // they read the battery once.
    QPointer<BatteryMonitor> monitor;
    // What follows a finished onboarding, on the next turn of the main loop, once the window is
    // gone (the application opens its panel: the last page's button says so).
    std::function<void()> afterFinish;

    LaunchWindow* window() const { return window_; }

    // Fronts the window, or builds and shows it (one more open window).
    void show();
    // Stores that onboarding is done, closes the window and then runs `afterFinish`.
    void finish();
    // The window was closed without finishing: forgets it.
    void closedWithoutFinishing();

private:
    void forgetWindow();

    Defaults defaults_;
    QPointer<LaunchWindow> window_;
};
