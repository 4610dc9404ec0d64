/*
 * Turns the walk-through's step and a battery reading into what the pages show. Page, button label
 * and bright dot derive from currentStep(), so a forced step changes them all, while advance()
 * moves the stored step. OnboardingFigures::of() is a pure function of the reading and the reveal
 * flag, so it can be called again whenever either changes.
 */
#include "windows/onboarding_flow.h"

#include "battery/formatting.h"
#include "platform/localization.h"

#include <algorithm>

namespace {

constexpr qint64 kGreatShape = 90;
constexpr qint64 kHoldingUp = 80;
constexpr double kPercent = 100;

}  // namespace

OnboardingPage OnboardingFlow::page() const {
    switch (currentStep()) {
        case 0:
            return OnboardingPage::welcome;
        case 1:
            return OnboardingPage::battery;
        case 2:
            return OnboardingPage::features;
        case 3:
            return OnboardingPage::reasons;
        default:
            return OnboardingPage::closing;
    }
}

QString OnboardingFlow::primaryLabel() const {
    return isLastStep() ? localized(QStringLiteral("Open Brightwell"))
                        : localized(QStringLiteral("Continue"));
}

std::optional<qint64> OnboardingFlow::brightDot() const {
    const qint64 current = currentStep();
    // A forced step may lie outside 0 to 4: a 7 shows the closing page with no dot bright.
    if (current < 0 || current > kLastStep) return std::nullopt;
    return current;
}

OnboardingFlow::Advance OnboardingFlow::advance() {
    if (isLastStep()) return Advance::finished;
    // Moves the stored step even while a forced step holds the screen, so the visible page need
    // not change.
    step += 1;
    return Advance::stepped;
}

OnboardingFigures OnboardingFigures::of(const std::optional<BatterySnapshot>& snapshot, bool revealed) {
    OnboardingFigures figures;
    figures.hasBattery = snapshot.has_value();
    figures.health = snapshot ? snapshot->healthPercent() : std::nullopt;
    const std::optional<qint64> cycles = snapshot ? snapshot->cycleCount : std::nullopt;
    // Known figures count up from 0 at the reveal; unknown ones stay absent throughout.
    if (figures.health) figures.ringNumber = revealed ? *figures.health : 0;
    if (cycles) figures.cycleCount = revealed ? *cycles : 0;
    // A health of 87 gives 0.87; the cap keeps 104 at one full ring.
    if (revealed && figures.health)
        figures.ringProgress = std::min(static_cast<double>(*figures.health) / kPercent, 1.0);
    figures.condition = snapshot ? snapshot->condition() : unknownValueText();
    figures.temperature = formatTemperature(snapshot ? snapshot->temperatureC : std::nullopt);
    figures.verdict = onboardingVerdict(snapshot);
    return figures;
}

QString onboardingVerdict(const std::optional<BatterySnapshot>& snapshot) {
    const std::optional<qint64> health = snapshot ? snapshot->healthPercent() : std::nullopt;
    if (!health) return {};
    return onboardingVerdictForHealth(*health);
}

// 90 and above is great, 80 to 89 holds up well, 79 and below shows wear.
QString onboardingVerdictForHealth(qint64 health) {
    if (health >= kGreatShape) return localized(QStringLiteral("In great shape. 🌱"));
    if (health < kHoldingUp)
        return localized(QStringLiteral("Showing some wear — we’ll help you slow it down."));
    return localized(QStringLiteral("Holding up well."));
}
