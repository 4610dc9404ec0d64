/*
 * Checks the texts for durations and temperatures, and the rules that turn capacities, voltage and
 * current into health, condition and power. Expected texts mostly go through localized(), so they
 * follow the language in use. The health test changes one reading in steps, and fields that are
 * not set again keep their values, so its blocks depend on their order.
 */
#include "battery/battery_snapshot.h"
#include "battery/formatting.h"
#include "platform/localization.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

namespace SelfTest {

// The shared duration formatter and the temperature's placeholder.
void testDurationFormat() {
    const QString calculating = localized("Calculating…");
    check("duration(nil)", formatDuration(std::nullopt) == calculating, formatDuration(std::nullopt));
    // 135 minutes split into 2 hours and 15 minutes.
    check("duration(135)=2h 15m", formatDuration(135) == localized("%lldh %lldm", {2, 15}), formatDuration(135));
    check("duration(45)=45m", formatDuration(45) == localized("%lldm", {45}), formatDuration(45));
    // Zero reads as still calculating, the same as a missing value, and not as "0m".
    check("duration(0) handled", formatDuration(0) == calculating, formatDuration(0));
    check("temperature(nil)", formatTemperature(std::nullopt) == QString::fromUtf8("—"));
}

// The health, condition and power rules on a reading changed step by step.
void testSnapshotHealth() {
    BatterySnapshot s;
    s.timestamp = Date::now();
    s.percent = 50;
    const auto percent = [](std::optional<qint64> value) { return formatPercent(value); };
    check("no divide-by-zero on 0 design: health unknown", !s.healthPercent(), percent(s.healthPercent()));
    check("powerW nil when no electricals", !s.powerW().has_value());
    check("condition Unknown at 0 health", s.condition() == localized("Unknown"), s.condition());

    s.designCapacitymAh = 100;
    s.currentMaxCapacitymAh = 100;
    check("condition Normal at 100% health", s.condition() == localized("Normal"), s.condition());
    // An empty optional compares below any number, so unknown health fails here.
    check("condition pill normal at 100% health", s.healthPercent() >= 80);

    s.currentMaxCapacitymAh = 50;
    check("condition Service at 50% health", s.condition() == localized("Service Recommended"), s.condition());
    check("condition pill not normal at 50% health", s.healthPercent() < 80);

    // Raw: 8313 / 8579 = 96.9%, rounded to 97. Smoothed: 8557 / 8579 = 99.7%, rounded to 100.
    s.designCapacitymAh = 8579;
    s.currentMaxCapacitymAh = 8313;
    s.nominalCapacitymAh = 8557;
    check("headline health uses the smoothed capacity (Apple's number)", s.healthPercent() == 100,
          percent(s.healthPercent()));
    check("measured health keeps the raw curve", s.measuredHealthPercent() == 97, percent(s.measuredHealthPercent()));

    // 8699 / 8579 is 101.4%, which the headline caps at 100; the measured figure still uses 8313.
    s.nominalCapacitymAh = 8699;
    check("headline health capped at 100 when smoothed exceeds design", s.healthPercent() == 100,
          percent(s.healthPercent()));
    check("measured health is NOT capped by the smoothed value", s.measuredHealthPercent() == 97,
          percent(s.measuredHealthPercent()));

    // Zero counts as no smoothed value, so 8313 yields 97 again.
    s.nominalCapacitymAh = 0;
    check("headline health falls back to raw when no smoothed value", s.healthPercent() == 97,
          percent(s.healthPercent()));

    s.designCapacitymAh = 100;
    s.currentMaxCapacitymAh = 50;
    s.voltageV = 12.0;
    // The sign of the current carries over to the power: 12.0 × -2.0 = -24.0.
    s.amperageA = -2.0;
    const std::optional<double> power = s.powerW();
    check("powerW computed", power == -24.0, power ? SelfTestText::shortest(*power) : QString("nil"));
}

}  // namespace SelfTest
