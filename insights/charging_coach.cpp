/*
 * Turns one battery snapshot into localized text for display: a charging speed, a list of tips and
 * a comparison with typical wear. The three public functions are independent, keep no state and
 * can be called in any order. Each copes with an absent snapshot and tests the optional readings
 * it needs, so a missing reading drops a tip or a detail, or leaves the comparison empty, instead
 * of being shown as zero.
 */
#include "insights/charging_coach.h"

#include "battery/formatting.h"
#include "battery/rounding.h"
#include "insights/health_forecast.h"
#include "platform/localization.h"

#include <algorithm>

namespace {

// Adapter classes by rated watts: up to the first bound is a trickle, and so on.
constexpr qint64 kSlowestModerateW = 30;
constexpr qint64 kSlowestFastW = 61;
constexpr qint64 kSlowestMaxSpeedW = 96;

constexpr qint64 kHighDailyMaxPercent = 95;
constexpr qint64 kLowDailyMinPercent = 16;
constexpr double kWarmBatteryC = 40.0;
constexpr qint64 kGreatHealthPercent = 90;

// Slope of the straight line that cohortBenchmark draws from 100% at zero cycles.
constexpr double kTypicalLossAtRatedCycles = 20.0;  // percentage points lost over the rated cycles
constexpr double kLowestExpectedHealth = 50.0;
constexpr qint64 kVerdictMarginPoints = 2;

QString speedWord(qint64 watts) {
    // Each bound belongs to the faster class: 29 W is slow, 30 and 60 W moderate, 61 and 95 W
    // fast, 96 W max speed. Below 1 W the rating counts as unknown and gets a neutral word.
    if (watts < 1) return localized("Power source");
    if (watts < kSlowestModerateW) return localized("Slow (trickle)");
    if (watts < kSlowestFastW) return localized("Moderate");
    if (watts < kSlowestMaxSpeedW) return localized("Fast");
    return localized("Max speed");
}

QString temperatureText(double celsius) {
    // Converts for display only; the warm threshold is compared in Celsius, so 40.0 shows as 104.0
    // when Fahrenheit is in use.
    const double value = usesFahrenheit() ? celsius * 9.0 / 5.0 + 32.0 : celsius;
    return formatNumber(value, 1) + QString::fromUtf8("°");
}

}  // namespace

ChargingSpeed chargingSpeed(const std::optional<BatterySnapshot>& snapshot) {
    if (!snapshot || !snapshot->isPluggedIn || !snapshot->adapter) {
        return {false, localized("No charger connected"),
                localized("Plug in to see charging speed and estimated time to full.")};
    }
    const PowerAdapterInfo& adapter = *snapshot->adapter;
    // An unreported rating becomes 0, which selects the neutral word and keeps "0W" out of the
    // title.
    const qint64 watts = adapter.watts.value_or(0);
    QString detail = adapter.summary();
    // The estimate takes precedence over the fully charged note, and at most one of them is added.
    // Charging without an estimate leaves the adapter summary alone unless the battery is also
    // marked full.
    if (snapshot->isCharging && snapshot->timeToFullMinutes) {
        detail += localized(" · full in ~") + formatDuration(snapshot->timeToFullMinutes);
    } else if (snapshot->isFullyCharged) {
        detail += localized(" · fully charged");
    }
    const QString word = speedWord(watts);
    const QString title = watts < 1 ? word : localized("%lldW · %@", {watts, word});
    return {true, title, detail};
}

QList<CoachTip> coachTips(const std::optional<BatterySnapshot>& snapshot) {
    QList<CoachTip> tips;
    if (!snapshot) return tips;
    using Severity = CoachTip::Severity;
    // The tests down to the temperature are independent, so several tips can appear together, in
    // this order. The high bound is inclusive and the low one is not: a daily maximum of 95 gives
    // a tip, and a daily minimum of 16 does not.
    if (snapshot->dailyMaxSoc && *snapshot->dailyMaxSoc >= kHighDailyMaxPercent) {
        tips.append({Severity::suggestion, localized("You charge to ~%lld%% daily", {*snapshot->dailyMaxSoc}),
                     localized("Unplugging around 80–85%% can noticeably slow capacity loss — set an unplug "
                               "reminder in Power.",
                               {})});
    }
    if (snapshot->dailyMinSoc && *snapshot->dailyMinSoc < kLowDailyMinPercent) {
        tips.append({Severity::suggestion, localized("You run down to ~%lld%%", {*snapshot->dailyMinSoc}),
                     localized("Recharging before ~20%% is gentler on the cell over time.", {})});
    }
    if (snapshot->isPluggedIn && snapshot->isFullyCharged) {
        tips.append({Severity::suggestion, localized("Sitting at 100%% on power", {}),
                     localized("Long stretches at 100%% add wear — unplug when you can. Enable the unplug "
                               "reminder in Power.",
                               {})});
    }
    if (snapshot->temperatureC && *snapshot->temperatureC >= kWarmBatteryC) {
        tips.append(
            {Severity::warning, localized("Battery is warm (%@)", {temperatureText(*snapshot->temperatureC)}),
             localized(
                 "Heat is the biggest driver of long-term wear. Improve airflow or close heavy apps.")});
    }
    const std::optional<qint64> health = snapshot->healthPercent();
    // Good health is praised even beside earlier tips, while the two fallbacks below appear only
    // when the list is still empty. A present snapshot therefore always yields at least one tip.
    if (health && *health >= kGreatHealthPercent) {
        tips.append({Severity::good, localized("Battery in great shape (%lld%%)", {*health}),
                     localized("Your habits are working — keep it up.")});
    } else if (!health) {
        // Nothing can be said of a health the battery does not report.
        if (tips.isEmpty()) {
            tips.append(
                {Severity::suggestion, localized("Health not reported"),
                 localized("This battery doesn't report its capacity, so its health can't be judged.")});
        }
    } else if (tips.isEmpty()) {
        tips.append(
            {Severity::good, localized("Looking healthy"), localized("Nothing to worry about right now.")});
    }
    return tips;
}

std::optional<CohortBenchmark> cohortBenchmark(const std::optional<BatterySnapshot>& snapshot) {
    if (!snapshot || snapshot->designCapacitymAh < 1) return std::nullopt;
    // Without either figure there is nothing to compare.
    const std::optional<qint64> health = snapshot->healthPercent();
    if (!health || !snapshot->cycleCount) return std::nullopt;
    const double ratedCycles = static_cast<double>(ratedCycleCount(snapshot));
    // With 1000 rated cycles, 500 cycles give 100 - 20 * 500 / 1000 = 90.
    const double typical =
        100.0 - kTypicalLossAtRatedCycles * static_cast<double>(*snapshot->cycleCount) / ratedCycles;

    CohortBenchmark benchmark;
    // The floor stops the line from falling without end: with 1000 rated cycles it takes hold
    // beyond 2500. It is applied before rounding.
    benchmark.expectedHealth = roundHalfAwayFromZero(std::max(typical, kLowestExpectedHealth));
    benchmark.actualHealth = *health;
    benchmark.measuredHealth = snapshot->measuredHealthPercent();
    // Both sides are whole points here. Against an expected 90, an actual 92 is ahead, 89 to 91 is
    // on track and 88 is below.
    const qint64 difference = benchmark.actualHealth - benchmark.expectedHealth;
    if (difference >= kVerdictMarginPoints) {
        benchmark.verdict = localized("ahead of the curve");
    } else if (difference <= -kVerdictMarginPoints) {
        benchmark.verdict = localized("below the typical curve");
    } else {
        benchmark.verdict = localized("right on track");
    }
    benchmark.headline = localized(
        "At %lld cycles, typical is ~%lld%% — you're at %lld%% (%@).",
        {*snapshot->cycleCount, benchmark.expectedHealth, benchmark.actualHealth, benchmark.verdict});
    return benchmark;
}
