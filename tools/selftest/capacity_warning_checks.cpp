/*
 * Checks when a low battery capacity should raise a warning, first as a rule on plain values, then
 * through a live watcher. The rule takes a history, a limit, the on/off switch and the limit last
 * warned about, and gives back a level to warn with and the limit to remember. The watcher keeps
 * its settings and memory in a suite of its own, which is emptied at the end.
 */
#include "alerts/capacity_warning_watch.h"
#include "settings/alert_settings.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

namespace SelfTest {

namespace {

constexpr qint64 kLimit = 80;
constexpr const char* kSuiteName = "selftest.capacitywarning";

QList<HealthSample> history(const QList<double>& values) {
    return makeHealthHistory(values);
}

using Watch = CapacityWarningWatch;

void ruleChecks() {
    check("capacity warning: one low day is not a warning",
          !Watch::latestIfAllBelow(history({83, 82, 79}), kLimit));
    // The newest value comes last. The final three, 79, 79 and 78, are all below 80, so the 83
    // before them does not matter and the result is 78.
    check("capacity warning: three low days are",
          Watch::latestIfAllBelow(history({83, 79, 79, 78}), kLimit) == 78);
    check("capacity warning: exactly at the limit is not below it",
          !Watch::latestIfAllBelow(history({80, 80, 80}), kLimit));

    const auto shownOnce = Watch::decide(history({79, 79, 78}), kLimit, true, kLimit);
    check("capacity warning: shown once per limit", !shownOnce.warnLevel && shownOnce.remembered == kLimit);

    const auto dipping = history({74, 74, 73});
    constexpr qint64 kLowerLimit = 75;
    const auto lower = Watch::decide(dipping, kLowerLimit, true, kLimit);
    check("capacity warning: a lower limit warns again when reached",
          Watch::latestIfAllBelow(dipping, kLowerLimit) == 73 && lower.warnLevel == 73 &&
              lower.remembered == kLowerLimit);

    // 73 is below 85 as well, but a warning was already given at 75, the stricter limit. The
    // memory must stay at 75 and not move up.
    constexpr qint64 kHigherLimit = 85;
    const auto higher = Watch::decide(dipping, kHigherLimit, true, kLowerLimit);
    check("capacity warning: a higher limit set later stays quiet",
          !higher.warnLevel && higher.remembered == kLowerLimit);

    const auto off = Watch::decide(history({70, 70, 70}), kLimit, false, kLimit);
    check("capacity warning: off means off, and keeps its memory",
          !off.warnLevel && off.remembered == kLimit);

    const auto renewed = history({100, 100, 100});
    const auto rearmed = Watch::decide(renewed, kLimit, true, kLimit);
    check("capacity warning: re-arms after a recovery (new battery)",
          !rearmed.remembered && !rearmed.warnLevel && !Watch::latestIfAllBelow(renewed, kLimit));

    // The latest value, 81, is above the limit, yet the memory stays; only a clear recovery such
    // as the 100s above wipes it.
    const auto wobble = Watch::decide(history({79, 80, 81}), kLimit, true, kLimit);
    check("capacity warning: a wobble at the limit does not re-arm",
          !wobble.warnLevel && wobble.remembered == kLimit);
}

void watcherChecks() {
    Defaults suite = openFixedSuite(kSuiteName);
    {
        AlertSettings settings(suite);
        check("capacity warning: off by default, limit 80",
              !settings.capacityWarning() && settings.capacityWarningLimit() == kLimit);

        // Declared before the watcher, whose callback writes to it by reference, so it outlives
        // the watcher.
        QList<SmartAlert> alerts;
        Watch watch([&](const SmartAlert& card) { alerts.append(card); }, suite);
        watch.settings = &settings;
        watch.evaluate(history({79, 79, 78}));
        check("capacity warning: silent until switched on", alerts.isEmpty());

        // The same history ran while the switch was off. That silent pass must not count as shown,
        // or no alert would come now.
        settings.setCapacityWarning(true);
        watch.evaluate(history({79, 79, 78}));
        // One more low day must not add a second alert.
        watch.evaluate(history({79, 79, 78, 78}));
        const bool once = alerts.size() == 1 && alerts.first().kind == AlertKind::health;
        check("capacity warning: the watcher shows it once", once,
              QString::number(alerts.size()) + QString::fromUtf8(" alert(s) · ") +
                  (alerts.isEmpty() ? QString() : alerts.first().title));
        check("capacity warning: the alert carries the measured level",
              !alerts.isEmpty() && alerts.first().percent == 78);
    }
    // Runs after the inner block, when the settings and the watcher built on this suite are
    // already gone.
    suite.removePersistentDomain();
}

}  // namespace

// The warning's rule on generated histories, then a real watcher on a suite of its own.
void testCapacityWarning() {
    ruleChecks();
    watcherChecks();
}

}  // namespace SelfTest
