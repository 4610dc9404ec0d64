#pragma once

#include "battery/battery_snapshot.h"

#include <QString>

#include <optional>

// The onboarding's five pages, in the order the walk-through shows them.
enum class OnboardingPage { welcome, battery, features, reasons, closing };

// The walk-through's steps: the stored step, a forced step that overrides it on screen, and
// whether the battery figures have been revealed. Everything on screen follows `currentStep`; only
// the reveal test after a Continue reads the stored step.
struct OnboardingFlow {
    static constexpr qint64 kLastStep = 4;

    std::optional<qint64> forcedStep;
    qint64 step = 0;
    bool revealed = false;

    qint64 currentStep() const { return forcedStep.value_or(step); }
    // 0-3 choose their pages; any other value shows the closing page.
    OnboardingPage page() const;
    bool showsSkip() const { return currentStep() < kLastStep; }
    bool showsBack() const { return currentStep() >= 1; }
    bool isLastStep() const { return currentStep() == kLastStep; }
    // The primary button's label, "Open Brightwell" on the last step, else "Continue".
    QString primaryLabel() const;
    // The page dot drawn bright: the current step when it is one of the five.
    std::optional<qint64> brightDot() const;

    enum class Advance { finished, stepped };
    // Continue: finishes on the last step, else moves the stored step on.
    Advance advance();
    // Whether the battery figures are due to be revealed after a Continue.
    bool revealDueAfterAdvance() const { return step == 1 && !revealed; }
    void goBack() { step -= 1; }
};

// The battery page's figures for a reading (none without one) and the reveal state. A figure the
// battery does not report stays absent and reads "—"; without a reading the page says that the
// computer has no battery.
struct OnboardingFigures {
    bool hasBattery = false;           // a reading was taken
    std::optional<qint64> health;      // the health figure, when known
    double ringProgress = 0;           // 0-1; 0 until revealed
    std::optional<qint64> ringNumber;  // 0 until revealed; absent when the health is unknown
    std::optional<qint64> cycleCount;  // 0 until revealed; absent when the cycle count is unknown
    QString condition;                 // "—" without a reading; shown before the reveal too
    QString temperature;               // "—" without a reading or a temperature
    QString verdict;                   // empty without a reading or a known health

    static OnboardingFigures of(const std::optional<BatterySnapshot>& snapshot, bool revealed);
};

// The verdict line under the ring for a reading's health; empty without a reading or a health.
QString onboardingVerdict(const std::optional<BatterySnapshot>& snapshot);
QString onboardingVerdictForHealth(qint64 health);
