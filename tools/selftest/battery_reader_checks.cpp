/*
 * Checks the battery reader on the live machine and on fixed registry data. The live parts compare
 * a snapshot from BatteryReader::read with the registry, the SMC and broad limits, and pass over
 * values the machine does not give. The fixed parts put known dictionaries and numbers through
 * readCapacities, readLifetime, estimateMinutes and gateTimeEstimate, where exact results can be
 * expected. The three test functions each take a snapshot of their own, and a missing one is
 * reported as a failure that ends the function. The gate checks share one state, so their order
 * matters.
 */
#include "battery/battery_reader.h"
#include "battery/formatting.h"
#include "battery/registry_value.h"
#include "battery/rounding.h"
#include "battery/smc_service.h"
#include "platform/battery_registry.h"
#include "platform/platform.h"
#include "platform/power_sources.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <cmath>
#include <type_traits>

namespace SelfTest {

// The battery entry's integer under `key`; nothing without a battery, or for another kind.
std::optional<qint64> readRegistryInt(const QString& key);

namespace {

using SelfTestText::cFormat;

// The registry's temperatures are in hundredths of a degree: a raw 3050 is 30.5 °C.
constexpr double kHundredthsPerDegree = 100.0;
constexpr double kVirtualTemperatureToleranceC = 0.2;
constexpr double kLowestSaneSmcTemperatureC = 5.0;
constexpr double kHighestSaneSmcTemperatureC = 60.0;
constexpr double kSmcTrackingToleranceC = 4.0;
// The upper limit is above 100 because a new pack can hold more than its design capacity.
constexpr qint64 kLowestHealthPercent = 1;
constexpr qint64 kHighestHealthPercent = 110;
// Below half a watt the status text is not required to name the discharge power.
constexpr double kDischargeWattsShown = 0.5;
constexpr double kLifetimeTemperatureMarginC = 0.6;  // the average is in tenths, the bounds whole
constexpr double kLowestPackVoltageV = 8.0;
constexpr double kHighestPackVoltageV = 15.0;

PropertyValue integerValue(qint64 value) {
    return PropertyValue::signedInteger(value);
}

// Keeps a missing estimate visible as "nil", so it cannot be mistaken for 0 minutes.
QString minutesOrNil(std::optional<qint64> minutes) {
    return minutes ? QString::number(*minutes) : QString("nil");
}

QString boolText(bool value) {
    return value ? "true" : "false";
}

// The four registry layouts the capacity reader must understand.
PropertyDictionary macOS27Layout() {
    // The top-level MaxCapacity is a percentage here, and the figures in mAh sit inside
    // BatteryData. Taking the outer 100 as mAh against a design of 4382 would give a health of
    // about 2 %.
    return {{"MaxCapacity", integerValue(100)},
            {"CurrentCapacity", integerValue(81)},
            {"CycleCount", integerValue(462)},
            {"BatteryData", PropertyValue::dictionary({{"DesignCapacity", integerValue(4382)},
                                                       {"NominalChargeCapacity", integerValue(3654)},
                                                       {"FullChargeCapacity", integerValue(3524)},
                                                       {"RemainingCapacity", integerValue(2709)}})}};
}

PropertyDictionary appleSiliconLayout() {
    // Holds a raw maximum in mAh beside the 100 of MaxCapacity and has no nominal key, so it tests
    // both the preference and the fallback.
    return {{"DesignCapacity", integerValue(4382)},
            {"AppleRawMaxCapacity", integerValue(3700)},
            {"AppleRawCurrentCapacity", integerValue(3000)},
            {"MaxCapacity", integerValue(100)}};
}

PropertyDictionary macOS26Layout() {
    // Raw and nominal maximum both stand at the top level, 8313 and 8557, so mixing them up shows
    // at once.
    return {{"DesignCapacity", integerValue(8579)},
            {"AppleRawMaxCapacity", integerValue(8313)},
            {"NominalChargeCapacity", integerValue(8557)},
            {"AppleRawCurrentCapacity", integerValue(4755)},
            {"MaxCapacity", integerValue(100)},
            {"CurrentCapacity", integerValue(60)}};
}

PropertyDictionary intelLayout() {
    // The plain keys hold mAh themselves here, unlike in the other layouts, where MaxCapacity is
    // 100.
    return {{"DesignCapacity", integerValue(5000)},
            {"MaxCapacity", integerValue(4600)},
            {"CurrentCapacity", integerValue(3000)}};
}

// The pack's lifetime data as the 27.0.1 registry gives it; the discharge current is a negative
// value stored as an unsigned 64-bit number.
PropertyDictionary lifetimeFixture() {
    // Cast to unsigned, -11206 becomes 2^64 - 11206, or 18446744073709540410. The reader must turn
    // it back into a signed number and drop the sign, giving 11.206 A.
    constexpr qint64 kMaximumDischargemA = -11206;
    // The units differ by key: the bounds are whole degrees, the average is in tenths (206 is 20.6
    // °C), and voltages and currents are in thousandths.
    return {{"MinimumTemperature", integerValue(4)},
            {"MaximumTemperature", integerValue(41)},
            {"AverageTemperature", integerValue(206)},
            {"MinimumPackVoltage", integerValue(10250)},
            {"MaximumPackVoltage", integerValue(13171)},
            {"MaximumChargeCurrent", integerValue(9796)},
            {"MaximumDischargeCurrent",
             PropertyValue::unsignedInteger(static_cast<quint64>(kMaximumDischargemA))},
            {"TotalOperatingTime", integerValue(9731)}};
}

void checkLiveBasics(const BatterySnapshot& reading) {
    check("internal battery detected (MacBook)", Platform::batteryRegistry().batteryProperties().has_value());
    check("percent in 0...100", reading.percent >= 0 && reading.percent <= 100,
          QString::number(reading.percent));
    check("design capacity > 0", reading.designCapacitymAh > 0,
          QString("%1 mAh").arg(reading.designCapacitymAh));
    const std::optional<qint64> health = reading.healthPercent();
    // The value is tested before it is used, so a snapshot without a health figure fails this
    // check instead of reading an empty optional.
    check("health 1...110%", health && *health >= kLowestHealthPercent && *health <= kHighestHealthPercent,
          formatPercent(health));
    check("cycle count >= 0", reading.cycleCount && *reading.cycleCount >= 0,
          formatCount(reading.cycleCount));
}

void checkTemperatureSource(const BatterySnapshot& reading) {
    const auto virtualRaw = readRegistryInt("VirtualTemperature");
    const auto t = reading.temperatureC;
    // Without both values there is nothing to compare, so the function ends with no entry.
    if (!virtualRaw || !t) return;
    const double virtualC = static_cast<double>(*virtualRaw) / kHundredthsPerDegree;
    // The registry is asked after the snapshot was taken, so a small difference is allowed for a
    // change in between.
    check("temperature uses VirtualTemperature", std::fabs(*t - virtualC) < kVirtualTemperatureToleranceC,
          "got " + cFormat("%.1f", *t) + "°, expected " + cFormat("%.1f", virtualC) + "°");

    // The second sensor is used to rule out a mix-up. With a virtual 30.5 and a hot 34.0, a
    // reading of 30.6 is 0.1 from the first and 3.4 from the second and passes; 33.9 would fail.
    const auto hotRaw = readRegistryInt("Temperature");
    if (!hotRaw) return;
    const double hotC = static_cast<double>(*hotRaw) / kHundredthsPerDegree;
    // Equal raw values cannot be told apart, so either counts.
    const bool notHot = *hotRaw == *virtualRaw || std::fabs(*t - hotC) > std::fabs(*t - virtualC);
    check(
        "temperature is not the hot sensor", notHot,
        "t=" + cFormat("%.1f", *t) + " hot=" + cFormat("%.1f", hotC) + " virt=" + cFormat("%.1f", virtualC));
}

void checkSmcTemperature() {
    const auto smc = SMCService::readBatteryTemperature();
    // A machine whose SMC gives no temperature is passed over without an entry.
    if (!smc) return;
    check("SMC battery temperature is sane (5–60°C)",
          *smc >= kLowestSaneSmcTemperatureC && *smc <= kHighestSaneSmcTemperatureC,
          cFormat("%.1f", *smc) + "°C");
    const auto virtualRaw = readRegistryInt("VirtualTemperature");
    if (!virtualRaw) return;
    const double gaugeC = static_cast<double>(*virtualRaw) / kHundredthsPerDegree;
    // The two values come from different sources, so they only have to lie within 4 degrees of
    // each other, far looser than the registry comparison.
    check("SMC temp tracks the gas-gauge value (±4°C)", std::fabs(*smc - gaugeC) < kSmcTrackingToleranceC,
          "SMC " + cFormat("%.1f", *smc) + "° vs gauge " + cFormat("%.1f", gaugeC) + "°");
}

void checkCapacityLayouts() {
    const auto macOS27 = BatteryReader::readCapacities(macOS27Layout());
    // Design capacity is missing from the top level of this layout, so 4382 can only come from the
    // nested dictionary.
    check("macOS 27: design from BatteryData", macOS27.designmAh == 4382, QString::number(macOS27.designmAh));
    check("macOS 27: maxCap = raw FullChargeCapacity", macOS27.maximummAh == 3524,
          QString::number(macOS27.maximummAh));
    check("macOS 27: nominal = NominalChargeCapacity", macOS27.nominalmAh == 3654,
          QString::number(macOS27.nominalmAh));
    // 3524 / 4382 is 80.4 %, rounded to 80. A design below 1 gives 0 instead of a division by
    // zero, and 0 then fails the range check.
    const qint64 health = macOS27.designmAh < 1
                              ? 0
                              : roundHalfAwayFromZero(static_cast<double>(macOS27.maximummAh) /
                                                      static_cast<double>(macOS27.designmAh) * 100.0);
    // The range would also accept the smoothed figure, 3654 / 4382 = 83 %, so the exact maximum
    // checked above is what tells raw from smoothed.
    check("macOS 27: health ~80% (was 0%)", health >= 78 && health <= 86, QString("%1%").arg(health));

    const auto appleSilicon = BatteryReader::readCapacities(appleSiliconLayout());
    check("Apple Silicon: AppleRawMaxCapacity preferred over the 100% key", appleSilicon.maximummAh == 3700,
          QString::number(appleSilicon.maximummAh));
    // The fallback has to copy the raw 3700 rather than leave 0, so users of the nominal capacity
    // still get a figure.
    check("no smoothed key → nominal falls back to raw", appleSilicon.nominalmAh == 3700,
          QString::number(appleSilicon.nominalmAh));

    const auto macOS26 = BatteryReader::readCapacities(macOS26Layout());
    check("macOS 26: raw and top-level nominal read separately",
          macOS26.maximummAh == 8313 && macOS26.nominalmAh == 8557,
          QString("%1/%2").arg(macOS26.maximummAh).arg(macOS26.nominalmAh));

    const auto intel = BatteryReader::readCapacities(intelLayout());
    // Here 4600 must be taken as mAh, although the same key is a percentage in the other layouts.
    check("Intel: top-level MaxCapacity used as mAh", intel.maximummAh == 4600 && intel.currentmAh == 3000,
          QString("%1/%2").arg(intel.maximummAh).arg(intel.currentmAh));
    check("Intel: nominal mirrors raw when Apple exposes no smoothed key", intel.nominalmAh == 4600,
          QString::number(intel.nominalmAh));
}

void checkEstimates() {
    // 1 mAh at 0.2 A lasts 0.005 hours, or 0.3 minutes, which rounds to 0 and so must become an
    // empty value.
    const auto subMinute = BatteryReader::estimateMinutes(1, 0.2, true);
    check("estimate rounds sub-minute to nil, never 0", !subMinute, minutesOrNil(subMinute));
    // 100 mAh at 0.5 A is 0.2 hours, which is 12 minutes.
    const auto countdown = BatteryReader::estimateMinutes(100, 0.5, true);
    check("estimate computes a real countdown", countdown == 12, minutesOrNil(countdown));

    // Neither charging toward full nor discharging toward empty: no estimate, whatever the figures.
    struct Case {
        qint64 chargemAh;
        double amperageA;
    };
    // The first pair gives 12 minutes when active, as shown above, so the flag alone must empty
    // it. The others vary the size and the sign of the current.
    const Case inactive[] = {{100, 0.5}, {3000, -1.5}, {50000, -0.06}, {1, 0.2}, {4000, 3.0}};
    bool allNil = true;
    for (const Case& c : inactive)
        allNil = allNil && !BatteryReader::estimateMinutes(c.chargemAh, c.amperageA, false);
    check("estimate is nil when inactive", allNil);
}

void checkGate() {
    using BatteryReader::gateTimeEstimate;
    // Carries the strike count and the current choice from call to call, so each result below
    // depends on the calls since the last reset.
    BatteryReader::GateState gate;
    const auto reset = [&gate] { gate = {}; };

    reset();
    // The arguments are Apple's minutes, our own, the current in amperes and the state. 1200
    // against 110 is a ratio of 10.9, but a single such read must not change the source.
    check("gate: 11× stale needs two strikes (1st read keeps Apple)",
          gateTimeEstimate(1200, 110, -1.17, gate) == 1200);
    // The same figures a second time make the switch to our 110, and the stale 1180 that follows
    // must not switch back.
    check("gate: 11× stale overridden on 2nd read", gateTimeEstimate(1200, 110, -1.17, gate) == 110);
    check("gate: stays overridden while stale", gateTimeEstimate(1180, 108, -1.15, gate) == 108);
    // 150 against 110 is a ratio of 1.4 and counts as sane, yet the way back takes two reads as
    // well. Apple's figure returns only with the second, so one odd value cannot make the display
    // jump.
    check("gate: 1st sane read keeps override", gateTimeEstimate(150, 110, -1.15, gate) == 110);
    check("gate: 2nd sane read returns to Apple", gateTimeEstimate(150, 112, -1.15, gate) == 150);

    reset();
    // 210 against 152 is about 1.4. Both calls are stored before the check, so the second is made
    // even when the first gives a wrong result.
    const auto firstVariance = gateTimeEstimate(210, 152, -2.0, gate);
    const auto secondVariance = gateTimeEstimate(210, 152, -2.0, gate);
    check("gate: everyday 1.4× variance keeps Apple", firstVariance == 210 && secondVariance == 210);

    // Twice, so a switch on the second strike would show.
    reset();
    // The figures are those that switched the source above; only the current differs, -0.2 A
    // instead of -1.17 A.
    const auto firstIdle = gateTimeEstimate(1200, 110, -0.2, gate);
    const auto secondIdle = gateTimeEstimate(1200, 110, -0.2, gate);
    check("gate: near-idle current keeps Apple even at high ratio", firstIdle == 1200 && secondIdle == 1200);

    reset();
    // 60 against 150 is far apart too, but in the other direction. The gate acts only when Apple's
    // figure is the higher one.
    const auto firstLower = gateTimeEstimate(60, 150, -1.5, gate);
    const auto secondLower = gateTimeEstimate(60, 150, -1.5, gate);
    check("gate: Apple LOWER than ours is always kept", firstLower == 60 && secondLower == 60);

    reset();
    // With one side missing there is no ratio, so the figure that exists has to be returned on the
    // first read, without waiting for a strike.
    check("gate: no Apple value falls back to ours", gateTimeEstimate(std::nullopt, 110, -1.17, gate) == 110);
    reset();
    check("gate: no own estimate keeps Apple", gateTimeEstimate(1200, std::nullopt, -1.17, gate) == 1200);
    reset();
    check("gate: both nil is nil", !gateTimeEstimate(std::nullopt, std::nullopt, -1.17, gate));

    reset();
    // The result is dropped because the call is made for the strike it leaves. If the reset did
    // not clear it, the next call would be the second strike and give 110 instead of 1200.
    gateTimeEstimate(1200, 110, -1.17, gate);
    reset();
    check("gate: reset breaks the strike run", gateTimeEstimate(1200, 110, -1.17, gate) == 1200);
}

}  // namespace

std::optional<qint64> readRegistryInt(const QString& key) {
    // Asks the registry again on each call, so two keys read one after the other may belong to
    // slightly different moments.
    const auto properties = Platform::batteryRegistry().batteryProperties();
    if (!properties) return std::nullopt;
    return RegistryValue::integer(*properties, key);
}

// The live battery against its registry entry and the SMC, then the four registry layouts.
void testBatteryReader() {
    const auto reading = BatteryReader::read();
    if (!reading) {
        // A missing snapshot ends the function here, so the capacity layouts are not checked
        // either, although they need no battery.
        check("BatteryReader returns a snapshot", false, "nil");
        return;
    }
    check("BatteryReader returns a snapshot", true);
    checkLiveBasics(*reading);
    checkTemperatureSource(*reading);
    checkSmcTemperature();
    checkCapacityLayouts();
}

// The live power flow, the estimate arithmetic and the stale-estimate gate on a state of its own.
void testPowerFlow() {
    const auto reading = BatteryReader::read();
    if (!reading) {
        check("power flow snapshot", false);
        return;
    }
    const QString status = reading->statusText();
    check("power flow labeled (charging/discharging)", !status.isEmpty(), status);
    const auto power = reading->powerW();
    // The power is compared by its size, so its sign does not matter. On external power or near
    // idle the text may leave the watts out.
    if (!reading->isPluggedIn && power && std::fabs(*power) > kDischargeWattsShown) {
        check("discharge wattage shown", status.contains('W'), status);
    }

    // The flag is a plain Boolean, and it is the system's own.
    static_assert(std::is_same_v<decltype(reading->isLowPowerMode), bool>);
    check("low power mode is a bool", reading->isLowPowerMode == Platform::lowPowerMode().isEnabled(),
          boolText(reading->isLowPowerMode));
    // Zero fails as well as a negative value: a time that rounds to nothing has to be missing, the
    // same rule checkEstimates tests on fixed numbers.
    const bool estimatesSane = (!reading->timeToFullMinutes || *reading->timeToFullMinutes > 0) &&
                               (!reading->timeToEmptyMinutes || *reading->timeToEmptyMinutes > 0);
    check("time estimates are nil or positive", estimatesSane,
          "toFull=" + minutesOrNil(reading->timeToFullMinutes) +
              " toEmpty=" + minutesOrNil(reading->timeToEmptyMinutes));
    check("not charging while fully charged", !(reading->isCharging && reading->isFullyCharged),
          "charging=" + boolText(reading->isCharging) + " full=" + boolText(reading->isFullyCharged));

    checkEstimates();
    // Tests one direction only: an adapter requires the plugged-in flag, while being plugged in
    // without adapter details is accepted.
    check("adapter consistency", !reading->adapter || reading->isPluggedIn,
          reading->adapter ? reading->adapter->summary() : QString("none"));
    checkGate();
}

// The lifetime conversion on the pack's own shape, then the live battery's lifetime figures.
void testLifetimeStats() {
    const LifetimeStats parsed = BatteryReader::readLifetime(lifetimeFixture());
    // The doubles are compared exactly, which works because dividing 206 by 10 gives the same
    // double as the literal 20.6. A conversion that multiplied by a rounded factor could miss by
    // the last bit.
    const bool parses = parsed.avgTempC == 20.6 && parsed.maxTempC == 41.0 && parsed.minVoltageV == 10.25 &&
                        parsed.maxDischargeCurrentA == 11.206 && parsed.operatingHours == 9731;
    // A missing value prints as -1, which neither expected figure can be confused with.
    check("pack lifetime parses (27.0.1 shape)", parses,
          SelfTestText::shortest(parsed.avgTempC.value_or(-1.0)) + " " +
              SelfTestText::shortest(parsed.maxDischargeCurrentA.value_or(-1.0)));

    // The fixture above is checked on any platform; from here on the figures must come from the
    // machine, so one without them is reported as skipped.
    if (!Platform::facilities().lifetimeData) {
        skip("lifetime stats present and sane", "no battery lifetime data");
        return;
    }
    const auto reading = BatteryReader::read();
    if (!reading || !reading->lifetime) {
        check("lifetime stats present", false);
        return;
    }
    check("lifetime stats present", true);
    // Refers into `reading`, which stays alive to the end of the function.
    const LifetimeStats& life = *reading->lifetime;
    if (life.minTempC && life.maxTempC && life.avgTempC) {
        // The margin covers bounds cut to whole degrees: with a maximum stored as 41, an average
        // of 41.4 still passes, since the limit is 41.6.
        check("avg temp within min/max",
              *life.avgTempC >= *life.minTempC - kLifetimeTemperatureMarginC &&
                  *life.avgTempC <= *life.maxTempC + kLifetimeTemperatureMarginC,
              cFormat("%.1f", *life.avgTempC) + " in [" + cFormat("%.0f", *life.minTempC) + ", " +
                  cFormat("%.0f", *life.maxTempC) + "]");
    }
    if (life.minVoltageV && life.maxVoltageV) {
        // The comparisons are strict, so equal minimum and maximum voltages fail, as does a value
        // on the 8 or 15 volt limit.
        check("voltage range sane (8-15V)",
              kLowestPackVoltageV < *life.minVoltageV && *life.minVoltageV < *life.maxVoltageV &&
                  *life.maxVoltageV < kHighestPackVoltageV,
              cFormat("%.2f", *life.minVoltageV) + "-" + cFormat("%.2f", *life.maxVoltageV) + "V");
    }
    if (life.maxChargeCurrentA) {
        check("max charge current > 0", *life.maxChargeCurrentA > 0,
              cFormat("%.2f", *life.maxChargeCurrentA) + "A");
    }
    if (life.maxDischargeCurrentA) {
        // Zero is accepted here, unlike for the charge current. A negative value would mean that
        // the sign of the stored number was kept.
        check("max discharge current >= 0", *life.maxDischargeCurrentA >= 0,
              cFormat("%.2f", *life.maxDischargeCurrentA) + "A");
    }
    if (life.maxChargeCurrentA) {
        // Looks for a discharge figure lost on the way: its negative value stored as unsigned can
        // fail to convert while the plain charge current reads well, and the check above would
        // then be passed over.
        check("max discharge current parses when charge does", life.maxDischargeCurrentA.has_value());
    }
}

}  // namespace SelfTest
