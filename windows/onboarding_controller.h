#pragma once

#include "platform/defaults.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

// The first-run onboarding window: built on the first show, brought to the front on later shows,
// and closed by its own finish. Its pages come with the windows work; until then no view can be
// made and showing does nothing (so every launch stays a first run).
class OnboardingController {
public:
    static constexpr const char* kHasOnboardedKey = "hasOnboarded";
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 560;

    static OnboardingController& shared();
    explicit OnboardingController(Defaults defaults = Defaults::standard());

    // Makes the onboarding pages with the callback their last button and Skip call; empty (or
    // giving nothing) until the pages exist.
    std::function<std::unique_ptr<QWidget>(std::function<void()> onFinish)> makeView;

    QWidget* window() const { return window_; }

    // Fronts the window, or builds and shows it (one more open window).
    void show();
    // Stores that onboarding is done, closes the window and counts it closed.
    void finish();

private:
    Defaults defaults_;
    QPointer<QWidget> window_;
};
