/*
 * Checks the live power path from raw controller bytes to published values. Decoding,
 * plausibility, the change rules and a live value's signal are tested on fixed numbers, so they
 * need no hardware. The connection test needs the controller's driver and is skipped without it.
 * The last checks need a real battery reading and are left out quietly when there is none.
 */
#include "battery/battery_reader.h"
#include "battery/live_value.h"
#include "battery/smc_power_reader.h"
#include "battery/smc_service.h"
#include "platform/platform.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include <cmath>
#include <limits>

namespace SelfTest {

namespace {

using Context = SMCPowerReader::Context;

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// The controller's integer key data, in host byte order.
QByteArray keyData(std::initializer_list<unsigned char> bytes) {
    // The low byte comes first on a little-endian host, so {0x28, 0xfb} stands for 0xfb28.
    QByteArray data;
    for (const unsigned char byte : bytes) data.append(static_cast<char>(byte));
    return data;
}

// Returns an optional because the change rules take an absent reading as well, passed as nullopt.
std::optional<LiveReading> live(double watts, double volts) {
    return LiveReading{watts, volts, false};
}

void checkDecoding() {
    const std::uint32_t signed16 = SmcRecord::fourCharCode("si16");
    const std::uint32_t unsigned16 = SmcRecord::fourCharCode("ui16");
    // 0xfb28: the sign bit is set.
    const auto current = SMCPowerReader::decodeCurrentA(signed16, keyData({0x28, 0xfb}));
    check("live power: decodes signed current", current && *current < 0);
    // Read as signed, these two bytes would be -1, so a positive result shows that the type code
    // was respected.
    const auto voltage = SMCPowerReader::decodeVoltageV(unsigned16, keyData({0xff, 0xff}));
    check("live power: decodes unsigned voltage", voltage && *voltage > 0);
    // Both keys hold two bytes; one too many and one too few must each give no value rather than a
    // guess.
    const bool refuses = !SMCPowerReader::decodeCurrentA(signed16, keyData({0x28, 0xfb, 0x00})) &&
                         !SMCPowerReader::decodeVoltageV(unsigned16, keyData({0x43}));
    check("live power: refuses a wrong-size key", refuses);
}

void checkPlausibility() {
    // The fields are adapter connected, charging, and the registry's voltage, which may be absent.
    // In the calls below the current comes first, negative while discharging, and then the
    // voltage.
    const Context unplugged{false, false, 11.80};
    const Context charging{true, true, 12.60};
    const Context onAdapter{true, false, 12.20};
    const Context noRegistryVoltage{false, false, std::nullopt};
    using Reader = SMCPowerReader;
    check("live power: accepts a normal discharge", Reader::isPlausible(-1.24, 11.84, unplugged));
    check("live power: accepts charging", Reader::isPlausible(2.50, 12.55, charging));
    check("live power: accepts the battery helping the adapter",
          Reader::isPlausible(-0.80, 12.15, onAdapter));
    check("live power: accepts without a registry voltage",
          Reader::isPlausible(-1.00, 11.10, noRegistryVoltage));
    // The voltage lies 1.10 V from the registry's 11.80, against 0.04 V in the accepted discharge
    // above.
    check("live power: refuses a voltage far from the registry's",
          !Reader::isPlausible(-1.00, 12.90, unplugged));
    // With no registry voltage to compare, the refusal must come from the limits on the voltage
    // itself.
    check("live power: refuses an impossible voltage", !Reader::isPlausible(-1.00, 65.50, noRegistryVoltage));
    check("live power: refuses an impossible current", !Reader::isPlausible(-40.00, 11.80, unplugged));
    check("live power: refuses draining while charging", !Reader::isPlausible(-1.50, 12.60, charging));
    check("live power: refuses charging while unplugged", !Reader::isPlausible(1.50, 11.80, unplugged));
    // Comparisons with NaN are false, so a rule that only looks for values outside a range would
    // let it through. Current and voltage are tried separately, the voltage without a registry
    // value that could mask it.
    check("live power: refuses NaN", !Reader::isPlausible(kNotANumber, 11.80, unplugged) &&
                                         !Reader::isPlausible(-1.00, kNotANumber, noRegistryVoltage));
}

void checkChangeRules() {
    // Both sides show as -12.4 W and 11.42 V, so the raw difference must not count.
    check("live power: same shown value → no publish",
          !LiveValue::panelChanged(live(-12.41, 11.421), live(-12.38, 11.424)));
    check("live power: 0.1 W move → publish",
          LiveValue::panelChanged(live(-12.4, 11.42), live(-12.5, 11.42)));
    check("live power: 0.01 V move → publish",
          LiveValue::panelChanged(live(-12.4, 11.42), live(-12.4, 11.43)));
    check("live power: appearing → publish", LiveValue::panelChanged(std::nullopt, live(-12.4, 11.42)));
    check("live power: disappearing → publish", LiveValue::panelChanged(live(-12.4, 11.42), std::nullopt));
    // Both powers round to -12 W, and the 0.02 V difference must not matter to the menu either.
    check("live power: menu ignores tenths", !LiveValue::menuChanged(live(-12.1, 11.42), live(-12.4, 11.40)));
    check("live power: menu publishes a whole-watt move",
          LiveValue::menuChanged(live(-12.4, 11.42), live(-13.0, 11.42)));
}

void checkPublishes() {
    LiveValue value(&LiveValue::panelChanged);
    int publishes = 0;
    const QMetaObject::Connection counter =
        QObject::connect(&value, &LiveValue::aboutToChange, [&publishes] { ++publishes; });
    // The first reading replaces an empty value and publishes. -12.43 and -12.44 still show as
    // -12.4, and -13.0 publishes again, which makes two.
    for (const double watts : {-12.41, -12.43, -12.44, -13.0}) value.update(LiveReading{watts, 11.42, true});
    check("live power: four readings, two visible changes, two publishes", publishes == 2,
          QString::number(publishes));
    // The lambda refers to the local counter, which is destroyed before the live value, so the
    // link is cut first.
    QObject::disconnect(counter);
}

}  // namespace

// Opens the controller's user client and closes it again.
void testSMCConnection() {
    if (!Platform::facilities().smcController) {
        skip("AppleSMC connection opens", "no applesmc driver");
        return;
    }
    const SMCService service;
    check("AppleSMC connection opens", service.isAvailable());
}

// The controller's live-power decoding and plausibility rules, the two change rules of the live
// values, a live value fed four readings, and the live fields of a real battery reading.
void testLivePower() {
    checkDecoding();
    checkPlausibility();
    checkChangeRules();
    checkPublishes();

    const auto reading = BatteryReader::read();
    if (!reading) return;
    check("live power: reader leaves the live fields empty", !reading->livePowerW && !reading->liveVoltageV);
    BatterySnapshot copy = *reading;
    copy.livePowerW = -7.5;
    copy.liveVoltageV = 11.0;
    // -7.5 and 11.0 have exact binary forms, so comparing with == is sound here.
    check("live power: a view's copy shows the live watts", copy.livePowerW == -7.5);
    check("live power: a view's copy shows the live voltage", copy.liveVoltageV == 11.0);
}

}  // namespace SelfTest
