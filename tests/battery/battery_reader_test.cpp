/*
 * Checks how raw battery properties become one snapshot, working upwards from single values to
 * whole reads. Dictionaries go through the value conversions into capacities, lifetime, adapter
 * and temperature. The registry reading and the power source reading then meet in merge, and read
 * runs that path over a set of backends. Most tests are tables of rows fed to a stateless call,
 * with the row's name printed on failure. The exception is the time estimate gate: its GateState
 * is passed by the caller and carries over from one read to the next, so the order of reads is
 * part of what is tested.
 */
#include "battery/battery_reader.h"
#include "battery/fake_backends.h"
#include "battery/registry_value.h"
#include "platform/sim/sim_backends.h"

#include <gtest/gtest.h>

#include <QDir>

#include <limits>
#include "test_paths.h"

using BatteryReader::Capacities;
using BatteryReader::GateState;

namespace {

// Lets a table nest one dictionary inside another, as BatteryData and AdapterDetails are nested in
// the registry. The contents are taken by value and moved on.
PropertyValue dictionary(PropertyDictionary value) {
    return PropertyValue::dictionary(std::move(value));
}

// ----- value kinds -----

TEST(RegistryValue, KindsMapAsDocumented) {
    // This is 2^63, one more than the largest qint64. Read as a signed bit pattern it becomes the
    // smallest qint64, which is what the "unsigned 2^63" row expects from number.
    const quint64 huge = static_cast<quint64>(std::numeric_limits<qint64>::max()) + 1;
    struct Case {
        const char* name;
        PropertyValue value;
        // The two columns separate a lenient reading from a strict one. number truncates reals
        // towards zero (2.9 gives 2, -2.9 gives -2) and reads large unsigned values as signed
        // patterns. integer accepts just what is exactly a qint64, so 3000.0 passes while 2.9 and
        // the pattern of -1500 do not.
        std::optional<qint64> number, integer;
    };
    // The pattern of -1500 is the unsigned value 2^64 - 1500. NaN and 1e30 have no qint64
    // equivalent and must come back absent, because converting them directly would be undefined
    // behaviour in C++. Booleans and texts are never taken as numbers, not even the text "3000".
    const Case cases[] = {
        {"signed", integer(-42), -42, -42},
        {"unsigned small", PropertyValue::unsignedInteger(4300), 4300, 4300},
        {"unsigned pattern of -1500", unsignedPattern(-1500), -1500, std::nullopt},
        {"unsigned 2^63", PropertyValue::unsignedInteger(huge), std::numeric_limits<qint64>::min(),
         std::nullopt},
        {"whole real", PropertyValue::real(3000.0), 3000, 3000},
        {"fractional real", PropertyValue::real(2.9), 2, std::nullopt},
        {"negative fractional real", PropertyValue::real(-2.9), -2, std::nullopt},
        {"NaN", PropertyValue::real(std::nan("")), std::nullopt, std::nullopt},
        {"huge real", PropertyValue::real(1e30), std::nullopt, std::nullopt},
        {"Boolean", PropertyValue::boolean(true), std::nullopt, std::nullopt},
        {"text", PropertyValue::text("3000"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegistryValue::number(c.value), c.number) << c.name;
        EXPECT_EQ(RegistryValue::integer(c.value), c.integer) << c.name;
        // signedCurrent is held to the same column as number, so it too must turn a large unsigned
        // value negative and truncate reals.
        EXPECT_EQ(RegistryValue::signedCurrent(c.value), c.number) << c.name;
    }
}

TEST(RegistryValue, ListsOfKeysTakeTheFirstThatHoldsTheKind) {
    // A exists but holds a text, so the search goes on to B and returns 5 without reaching C. A
    // key that is missing and a key of the wrong kind are passed over in the same way.
    const PropertyDictionary properties{
        {"A", PropertyValue::text("x")}, {"B", integer(5)}, {"C", integer(6)}};
    EXPECT_EQ(RegistryValue::integer(properties, QStringList{"A", "B", "C"}), 5);
    EXPECT_EQ(RegistryValue::signedCurrent(properties, QStringList{"missing", "C"}), 6);
    // Zero counts as absent here, just like a negative value; 3 is returned as it is.
    EXPECT_EQ(RegistryValue::positiveInteger({{"T", integer(0)}}, "T"), std::nullopt);
    EXPECT_EQ(RegistryValue::positiveInteger({{"T", integer(-3)}}, "T"), std::nullopt);
    EXPECT_EQ(RegistryValue::positiveInteger({{"T", integer(3)}}, "T"), 3);
}

// ----- capacities -----

TEST(ReadCapacities, RegistryLayouts) {
    struct Case {
        const char* name;
        PropertyDictionary properties;
        // The order is design, maximum, nominal, current charge, as the first row shows with a
        // different number for each. A value that could not be read is 0, not absent.
        Capacities expected;
    };
    // The top-level MaxCapacity and CurrentCapacity can hold percentages, so the rows fix the
    // border: 100 is not taken as a capacity, 101 is. In the first row 100 and 81 are therefore
    // skipped and BatteryData supplies 3524 and 2709. Maximum and nominal stand in for each other
    // when one is missing: 4300 alone gives 4300 for both, and a nominal of 3600 alone gives 3600
    // for both. A nominal that is present but 0 stays 0.
    const Case cases[] = {
        {"capacities only in BatteryData (macOS 27)",
         {{"MaxCapacity", integer(100)},
          {"CurrentCapacity", integer(81)},
          {"BatteryData", dictionary({{"DesignCapacity", integer(4382)},
                                      {"NominalChargeCapacity", integer(3654)},
                                      {"FullChargeCapacity", integer(3524)},
                                      {"RemainingCapacity", integer(2709)}})}},
         {4382, 3524, 3654, 2709}},
        {"Apple silicon: raw key over the percent key",
         {{"DesignCapacity", integer(4382)},
          {"AppleRawMaxCapacity", integer(4300)},
          {"AppleRawCurrentCapacity", integer(3000)},
          {"MaxCapacity", integer(100)}},
         {4382, 4300, 4300, 3000}},
        {"raw and smoothed read separately (macOS 26)",
         {{"DesignCapacity", integer(8579)},
          {"AppleRawMaxCapacity", integer(8313)},
          {"NominalChargeCapacity", integer(8557)},
          {"AppleRawCurrentCapacity", integer(4755)},
          {"MaxCapacity", integer(100)},
          {"CurrentCapacity", integer(60)}},
         {8579, 8313, 8557, 4755}},
        {"Intel: top-level keys in mAh",
         {{"DesignCapacity", integer(5000)},
          {"MaxCapacity", integer(5100)},
          {"CurrentCapacity", integer(3000)}},
         {5000, 5100, 5100, 3000}},
        {"percent trap: CurrentCapacity 87 without raw current",
         {{"AppleRawMaxCapacity", integer(4000)}, {"CurrentCapacity", integer(87)}},
         {0, 4000, 4000, 0}},
        {"101 counts as mAh",
         {{"MaxCapacity", integer(101)}, {"CurrentCapacity", integer(101)}},
         {0, 101, 101, 101}},
        {"a nominal of 0 is kept, not mirrored",
         {{"AppleRawMaxCapacity", integer(4000)}, {"NominalChargeCapacity", integer(0)}},
         {0, 4000, 0, 0}},
        {"no maximum: the nominal stands in",
         {{"MaxCapacity", integer(100)},
          {"BatteryData", dictionary({{"NominalChargeCapacity", integer(3600)}})}},
         {0, 3600, 3600, 0}},
        {"raw top key over BatteryData keys",
         {{"AppleRawMaxCapacity", integer(4100)},
          {"BatteryData",
           dictionary({{"AppleRawMaxCapacity", integer(4200)}, {"FullChargeCapacity", integer(4300)}})}},
         {0, 4100, 4100, 0}},
        {"a value of another kind falls through",
         {{"DesignCapacity", PropertyValue::text("5000")},
          {"BatteryData", dictionary({{"DesignCapacity", integer(4900)}})}},
         {4900, 0, 0, 0}},
        {"reals are truncated", {{"DesignCapacity", PropertyValue::real(5000.9)}}, {5000, 0, 0, 0}},
        {"BatteryData of another kind is ignored",
         {{"BatteryData", PropertyValue::text("x")}, {"DesignCapacity", integer(10)}},
         {10, 0, 0, 0}},
        {"nothing at all", {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(BatteryReader::readCapacities(c.properties), c.expected) << c.name;
}

// ----- lifetime, adapter, temperature -----

TEST(ReadLifetime, ConvertsUnitsAndTheUnsignedDischargeCurrent) {
    // The fields do not share one scale. Minimum and maximum temperature are whole degrees, but
    // the average is in tenths, so 206 becomes 20.6. Voltages and currents come in thousandths,
    // and the operating time is passed on unchanged. The discharge current arrives as the unsigned
    // pattern of -11206 and is reported without its sign.
    const LifetimeStats stats =
        BatteryReader::readLifetime({{"MinimumTemperature", integer(4)},
                                     {"MaximumTemperature", integer(41)},
                                     {"AverageTemperature", integer(206)},
                                     {"MinimumPackVoltage", integer(10250)},
                                     {"MaximumPackVoltage", integer(13171)},
                                     {"MaximumChargeCurrent", integer(9796)},
                                     {"MaximumDischargeCurrent", unsignedPattern(-11206)},
                                     {"TotalOperatingTime", integer(9731)}});
    EXPECT_EQ(stats.minTempC, 4.0);
    EXPECT_EQ(stats.maxTempC, 41.0);
    EXPECT_EQ(stats.avgTempC, 20.6);
    EXPECT_EQ(stats.minVoltageV, 10.25);
    // EXPECT_EQ compares doubles exactly. Dividing 13171 by 1000 gives the double nearest to
    // 13.171, the same one as the literal; multiplying by 0.001 instead can differ in the last bit
    // and fail such a check.
    EXPECT_EQ(stats.maxVoltageV, 13.171);
    EXPECT_EQ(stats.maxChargeCurrentA, 9.796);
    EXPECT_EQ(stats.maxDischargeCurrentA, 11.206);
    EXPECT_EQ(stats.operatingHours, 9731);
}

TEST(ReadLifetime, NonIntegerOrMissingFieldsAreAbsent) {
    const LifetimeStats stats =
        BatteryReader::readLifetime({{"AverageTemperature", PropertyValue::real(20.5)},
                                     {"MaximumTemperature", PropertyValue::text("41")},
                                     {"MaximumDischargeCurrent", integer(-900)}});
    // Comparing the whole struct also proves that the other fields stayed absent. The average of
    // 20.5 is dropped rather than truncated to 20, so the strict integer rule applies here. A
    // plain signed -900 loses its sign just as the unsigned pattern does.
    EXPECT_EQ(stats, (LifetimeStats{.maxDischargeCurrentA = 0.9}));
}

TEST(ReadAdapter, MadeFromWattsOfOneOrMoreOrAnyText) {
    struct Case {
        const char* name;
        PropertyDictionary details;
        // The expected values list watts, name and description in that order. Watts below 1 do not
        // make an adapter on their own, but a text does, and then a reading of 0 W is kept as 0
        // instead of being dropped.
        std::optional<PowerAdapterInfo> expected;
    };
    const Case cases[] = {
        {"watts 0 alone", {{"Watts", integer(0)}}, std::nullopt},
        {"watts 0 with an empty name",
         {{"Watts", integer(0)}, {"Name", PropertyValue::text("")}},
         PowerAdapterInfo{0, QString(""), std::nullopt}},
        {"96 W", {{"Watts", integer(96)}}, PowerAdapterInfo{96, std::nullopt, std::nullopt}},
        {"description only",
         {{"Description", PropertyValue::text("pd charger")}},
         PowerAdapterInfo{std::nullopt, std::nullopt, QString("pd charger")}},
        {"negative watts alone", {{"Watts", integer(-5)}}, std::nullopt},
        {"texts of another kind", {{"Name", integer(3)}}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BatteryReader::readAdapter({{"AdapterDetails", dictionary(c.details)}}), c.expected)
            << c.name;
    }
    // AdapterDetails of the wrong kind is treated like a missing one: no adapter, and no failure.
    EXPECT_EQ(BatteryReader::readAdapter({{"AdapterDetails", PropertyValue::text("x")}}), std::nullopt);
    EXPECT_EQ(BatteryReader::readAdapter({}), std::nullopt);
}

// Starts from a battery entry that exists but holds no properties, with no SMC. Each test then
// adds just the values it is about, and a temperature cannot slip in from the SMC unless the test
// turns it on.
struct RegistryRig {
    FakeBatteryRegistry registry;
    FakeSmcClient smc;
    RegistryRig() {
        registry.properties = PropertyDictionary{};
        smc.present = false;
    }
    // Dereferences the result unchecked, so registry.properties must hold a dictionary, even an
    // empty one. With no battery entry readRegistry returns nothing and this would be undefined
    // behaviour.
    BatteryReader::RegistryReading read() { return *BatteryReader::readRegistry(registry, smc); }
};

TEST(ReadRegistry, TemperaturePrefersThePackOverTheHotSensorThenTheSmc) {
    struct Case {
        const char* name;
        PropertyDictionary properties;
        bool smcPresent;
        std::optional<double> expected;
    };
    // Both registry temperatures are in hundredths of a degree: 3012 is 30.12 and 3560 is 35.6. A
    // VirtualTemperature of the wrong kind does not block the search; Temperature is used next.
    const Case cases[] = {
        {"virtual over hot",
         {{"VirtualTemperature", integer(3012)}, {"Temperature", integer(3560)}},
         true,
         30.12},
        {"hot when no virtual", {{"Temperature", integer(3560)}}, true, 35.6},
        {"virtual of another kind",
         {{"VirtualTemperature", PropertyValue::text("3012")}, {"Temperature", integer(3560)}},
         true,
         35.6},
        {"SMC mean when neither", {}, true, 32.0},
        {"nothing without an SMC", {}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        RegistryRig rig;
        rig.registry.properties = c.properties;
        rig.smc.present = c.smcPresent;
        // The two sensors average to (31 + 33) / 2 = 32.0, the value expected in the row without
        // registry temperatures. The keys are set in each row, so the last one shows that they
        // yield nothing while the SMC is not present.
        rig.smc.keys = {{"TB0T", FakeSmcClient::real(31.0f)}, {"TB1T", FakeSmcClient::real(33.0f)}};
        EXPECT_EQ(rig.read().temperatureC, c.expected) << c.name;
        // The SMC is opened only when the registry has no temperature.
        EXPECT_EQ(rig.smc.opens, c.properties.empty() ? 1 : 0) << c.name;
    }
}

TEST(ReadRegistry, ElectricalValuesFlagsAndTexts) {
    RegistryRig rig;
    // InstantAmperage and Amperage differ on purpose of the check below: -1.5 shows that the
    // instant value is preferred, and that the unsigned pattern was turned back into a negative
    // current before scaling to amperes.
    rig.registry.properties = PropertyDictionary{
        {"Voltage", integer(11843)},
        {"InstantAmperage", unsignedPattern(-1500)},
        {"Amperage", unsignedPattern(-1400)},
        {"CycleCount", integer(187)},
        {"DesignCycleCount9C", integer(1000)},
        {"IsCharging", PropertyValue::boolean(true)},
        {"ExternalConnected", PropertyValue::boolean(true)},
        {"FullyCharged", integer(1)},  // not a Boolean: absent
        {"Serial", PropertyValue::text("F8Y")},
        {"DeviceName", PropertyValue::text("bq40z651")},
        {"AppleRawMaxCapacity", integer(4000)},
        {"AppleRawCurrentCapacity", integer(2002)},
    };
    const auto reading = rig.read();
    EXPECT_EQ(reading.voltageV, 11.843);
    EXPECT_EQ(reading.amperageA, -1.5);
    EXPECT_EQ(reading.cycleCount, 187);
    EXPECT_EQ(reading.designCycleCount, 1000);
    EXPECT_TRUE(reading.isCharging);
    EXPECT_TRUE(reading.externalConnected);
    EXPECT_FALSE(reading.fullyCharged);
    EXPECT_EQ(reading.serial, "F8Y");
    EXPECT_EQ(reading.gaugeName, "bq40z651");
    EXPECT_EQ(reading.fallbackPercent, 50);  // 50.05 % rounds to 50

    // InstantAmperage is now a text, so the reader falls back to Amperage and gives -1.4. This
    // replaces the whole dictionary, so none of the earlier values, such as the cycle count of
    // 187, remain.
    rig.registry.properties =
        PropertyDictionary{{"Amperage", integer(-1400)}, {"InstantAmperage", PropertyValue::text("")}};
    EXPECT_EQ(rig.read().amperageA, -1.4);
    EXPECT_EQ(rig.read().cycleCount, std::nullopt) << "an unread cycle count stays unknown";
    // With neither capacity present the percentage is 0, while the cycle count above is absent. A
    // caller cannot tell an unknown fallback percentage from an empty battery.
    EXPECT_EQ(rig.read().fallbackPercent, 0);
}

TEST(ReadRegistry, FallbackPercentIsRoundedAndCapped) {
    struct Case {
        qint64 currentmAh, maximummAh, expected;
    };
    // 1003 of 4000 is 25.075 % and still gives 25, while 1 of 8 is exactly 12.5 % and gives 13, so
    // halves round up. 5200 of 5000 would be 104 and is capped at 100. A maximum of 0 gives 0
    // instead of a division by zero.
    const Case cases[] = {{2500, 5000, 50}, {1001, 4000, 25},  {1002, 4000, 25}, {1003, 4000, 25},
                          {1, 8, 13},       {5200, 5000, 100}, {100, 0, 0}};
    for (const Case& c : cases) {
        RegistryRig rig;
        rig.registry.properties = PropertyDictionary{{"AppleRawMaxCapacity", integer(c.maximummAh)},
                                                     {"AppleRawCurrentCapacity", integer(c.currentmAh)}};
        EXPECT_EQ(rig.read().fallbackPercent, c.expected) << c.currentmAh << "/" << c.maximummAh;
    }
}

TEST(ReadRegistry, DailyAndLifetimeValuesFallBackToThePackEntry) {
    const PropertyDictionary lifetime{{"TotalOperatingTime", integer(100)}};
    const PropertyDictionary packLifetime{{"TotalOperatingTime", integer(200)}};
    RegistryRig rig;
    // The pack holds other numbers than BatteryData (200 against 100 hours, 90 against 97), so
    // each expectation below shows which of the two a value came from.
    rig.registry.pack = dictionary({{"LifetimeData", dictionary(packLifetime)},
                                    {"DailyMaxSoc", integer(90)},
                                    {"DailyMinSoc", integer(20)}});

    // Both entries in BatteryData: the pack is not read.
    rig.registry.properties = PropertyDictionary{
        {"BatteryData", dictionary({{"LifetimeData", dictionary(lifetime)}, {"DailyMaxSoc", integer(97)}})}};
    auto reading = rig.read();
    EXPECT_EQ(rig.registry.packReads, 0);
    EXPECT_EQ(reading.lifetime->operatingHours, 100);
    EXPECT_EQ(reading.dailyMaxSoc, 97);
    // The pack has a minimum of 20, but a missing minimum alone is no reason to read the pack, so
    // it stays absent here.
    EXPECT_EQ(reading.dailyMinSoc, std::nullopt);

    // No lifetime in BatteryData: the pack gives it, and the missing daily minimum.
    rig.registry.properties = PropertyDictionary{{"BatteryData", dictionary({{"DailyMaxSoc", integer(97)}})}};
    reading = rig.read();
    // packReads keeps counting over the life of the rig. Going from 0 to 1 means this read fetched
    // the pack once, although it supplied both the lifetime and the daily minimum. The maximum
    // from BatteryData still wins: 97, not 90.
    EXPECT_EQ(rig.registry.packReads, 1);
    EXPECT_EQ(reading.lifetime->operatingHours, 200);
    EXPECT_EQ(reading.dailyMaxSoc, 97);
    EXPECT_EQ(reading.dailyMinSoc, 20);

    // No BatteryData and a pack that is not a dictionary: nothing.
    rig.registry.properties = PropertyDictionary{};
    rig.registry.pack = PropertyValue::text("x");
    reading = rig.read();
    EXPECT_EQ(reading.lifetime, std::nullopt);
    EXPECT_EQ(reading.dailyMaxSoc, std::nullopt);
}

TEST(ReadRegistry, NothingWithoutABatteryEntry) {
    // A newly made fake has no battery entry. That differs from the empty dictionary set by
    // RegistryRig, which yields a reading with its values missing.
    FakeBatteryRegistry registry;
    FakeSmcClient smc;
    EXPECT_EQ(BatteryReader::readRegistry(registry, smc), std::nullopt);
}

// ----- power sources -----

PropertyDictionary internalBattery(PropertyDictionary extra) {
    // readPowerSource selects entries by this Type, so a source built without it would be passed
    // over like the UPS further down.
    extra.emplace("Type", PropertyValue::text("InternalBattery"));
    return extra;
}

TEST(ReadPowerSource, PercentStateAndEstimates) {
    struct Case {
        const char* name;
        PropertyDictionary source;
        // The order is percent, on AC, charging, charged, minutes to empty, minutes to full.
        // Charged is optional so that a missing flag can be told from false; merge relies on that
        // difference.
        BatteryReader::PowerSourceReading expected;
    };
    // Without a usable maximum the current capacity is itself the percentage, so 72 stays 72. With
    // one it is a rounded share: 2 of 3 is 66.7 and gives 67. Unlike the registry's fallback, a
    // share above 100 is not capped. An estimate of 0 or -1 minutes means no estimate, and a
    // missing capacity gives 0 percent.
    const Case cases[] = {
        {"no maximum", internalBattery({{"Current Capacity", integer(72)}}), {72, false, false, {}, {}, {}}},
        {"maximum 0",
         internalBattery({{"Current Capacity", integer(72)}, {"Max Capacity", integer(0)}}),
         {72, false, false, {}, {}, {}}},
        {"rounded share",
         internalBattery({{"Current Capacity", integer(2)}, {"Max Capacity", integer(3)}}),
         {67, false, false, {}, {}, {}}},
        {"not clamped",
         internalBattery({{"Current Capacity", integer(105)}, {"Max Capacity", integer(100)}}),
         {105, false, false, {}, {}, {}}},
        {"on AC, charging, charged, estimates",
         internalBattery({{"Power Source State", PropertyValue::text("AC Power")},
                          {"Is Charging", PropertyValue::boolean(true)},
                          {"Is Charged", PropertyValue::boolean(false)},
                          {"Time to Empty", integer(0)},
                          {"Time to Full Charge", integer(45)}}),
         {0, true, true, false, {}, 45}},
        {"negative estimates are absent",
         internalBattery({{"Power Source State", PropertyValue::text("Battery Power")},
                          {"Time to Empty", integer(-1)},
                          {"Time to Full Charge", integer(-1)}}),
         {0, false, false, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        FakePowerSources sources;
        sources.list = std::vector<PropertyDictionary>{c.source};
        EXPECT_EQ(BatteryReader::readPowerSource(sources), c.expected) << c.name;
    }
}

TEST(ReadPowerSource, TakesTheFirstInternalBatteryOnly) {
    FakePowerSources sources;
    // Three different situations give no reading: no list at all, an empty list, and a list
    // without an internal battery.
    EXPECT_EQ(BatteryReader::readPowerSource(sources), std::nullopt);
    sources.list = std::vector<PropertyDictionary>{};
    EXPECT_EQ(BatteryReader::readPowerSource(sources), std::nullopt);
    sources.list = std::vector<PropertyDictionary>{{{"Type", PropertyValue::text("UPS")}}};
    EXPECT_EQ(BatteryReader::readPowerSource(sources), std::nullopt);
    // The UPS is still first in the list, so this also shows that the search continues past other
    // kinds of source. Of the two batteries the earlier one wins, even though the later one has
    // more charge.
    sources.list->push_back(internalBattery({{"Current Capacity", integer(40)}}));
    sources.list->push_back(internalBattery({{"Current Capacity", integer(90)}}));
    EXPECT_EQ(BatteryReader::readPowerSource(sources)->percent, 40);
}

// ----- estimates and the gate -----

TEST(EstimateMinutes, RulesOfTheCountdown) {
    struct Case {
        const char* name;
        qint64 chargemAh;
        std::optional<double> amperageA;
        bool applies;
        std::optional<qint64> expected;
    };
    // The minutes are charge divided by current, times 60: 3000 mAh at 1500 mA is 2 hours, or 120.
    // The sign of the current does not matter, but it must exceed 50 mA; exactly 0.05 gives
    // nothing, while 1 mAh at 51 mA is 1.18 minutes and gives 1. Results that round to 0 are
    // absent, and 50000 mAh at 60 mA, which would be 50000 minutes, is cut to 1440. NaN needs care
    // because every ordering comparison with it is false, so a plain "too small" test would let it
    // through.
    const Case cases[] = {
        {"3000 mAh at -1.5 A", 3000, -1.5, true, 120},
        {"direction does not apply", 3000, -1.5, false, std::nullopt},
        {"no current", 3000, std::nullopt, true, std::nullopt},
        {"40 mA", 3000, -0.04, true, std::nullopt},
        {"exactly 50 mA", 3000, 0.05, true, std::nullopt},
        {"just above 50 mA", 1, 0.051, true, 1},
        {"0.3 minutes", 5, -1.0, true, std::nullopt},
        {"0.6 minutes gives 1", 10, -1.0, true, 1},
        {"a minute and a half rounds up", 25, -1.0, true, 2},
        {"capped at a day", 50000, -0.06, true, 1440},
        {"no charge", 0, -1.0, true, std::nullopt},
        {"negative charge", -100, 1.0, true, std::nullopt},
        {"100 mAh at 0.5 A", 100, 0.5, true, 12},
        {"NaN current", 100, std::nan(""), true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BatteryReader::estimateMinutes(c.chargemAh, c.amperageA, c.applies), c.expected) << c.name;
    }
}

TEST(GateTimeEstimate, Sequences) {
    // One step of a sequence: the system's estimate, the reader's own estimate and the current go
    // in, and shown is the value the gate must return at that step.
    struct Read {
        std::optional<qint64> apple, own;
        std::optional<double> amperageA;
        std::optional<qint64> shown;
    };
    struct Case {
        const char* name;
        std::vector<Read> reads;
    };
    // The system's value is stale when it is more than 2.5 times the own one, so 250 against 100
    // is still accepted and 600 against 54 is not. Two stale reads in a row, at 0.3 A or more in
    // either direction, switch to the own value. Switching back also takes two: in the first row
    // 150 against 110 is fine, yet the first such read still shows 110 and the second shows 150. A
    // low current, a missing value or one accepted read in between starts the count again.
    const Case cases[] = {
        {"11x stale: shown once, then replaced; two sane reads return",
         {{600, 54, -1.2, 600},
          {600, 54, -1.2, 54},
          {600, 54, -1.2, 54},
          {150, 110, -1.2, 110},
          {150, 110, -1.2, 150}}},
        {"1.4x variance never switches",
         {{210, 152, -2.0, 210}, {210, 152, -2.0, 210}, {210, 152, -2.0, 210}}},
        {"Apple lower is kept", {{40, 60, -1.5, 40}, {40, 60, -1.5, 40}}},
        {"exactly 2.5x is not stale", {{250, 100, -1.5, 250}, {250, 100, -1.5, 250}}},
        {"near idle resets the run", {{600, 54, -1.2, 600}, {600, 54, -0.2, 600}, {600, 54, -1.2, 600}}},
        {"0.3 A counts", {{600, 54, -0.3, 600}, {600, 54, 0.3, 54}}},
        {"no Apple value resets the run",
         {{600, 54, -1.2, 600}, {std::nullopt, 54, -1.2, 54}, {600, 54, -1.2, 600}}},
        {"no own value resets an override",
         {{600, 54, -1.2, 600}, {600, 54, -1.2, 54}, {600, std::nullopt, -1.2, 600}, {600, 54, -1.2, 600}}},
        {"no current", {{600, 54, std::nullopt, 600}, {600, 54, std::nullopt, 600}}},
        {"a sane read between stale ones breaks the run",
         {{600, 54, -1.2, 600}, {100, 54, -1.2, 100}, {600, 54, -1.2, 600}, {600, 54, -1.2, 54}}},
        {"both absent", {{std::nullopt, std::nullopt, -1.2, std::nullopt}}},
    };
    for (const Case& c : cases) {
        // The state must live outside the inner loop, because the gate counts across the reads of
        // one case. Each case needs a new one, or a run left over from the previous row would
        // change its first answers.
        GateState state;
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            const Read& read = c.reads[i];
            EXPECT_EQ(BatteryReader::gateTimeEstimate(read.apple, read.own, read.amperageA, state),
                      read.shown)
                << c.name << ", read " << i + 1;
        }
    }
}

// ----- the merge -----

BatteryReader::RegistryReading registryReading() {
    // A battery discharging at 1.5 A with 3000 of 4000 mAh, which is why the fallback is 75. The
    // estimate tests depend on these numbers: 120 minutes to empty, and 1000 mAh missing until
    // full. Changing one here changes their expected values.
    BatteryReader::RegistryReading reading;
    reading.designCapacity = 5000;
    reading.maxCapacity = 4000;
    reading.nominalCapacity = 4100;
    reading.currentCharge = 3000;
    reading.amperageA = -1.5;
    reading.fallbackPercent = 75;
    return reading;
}

TEST(Merge, ChargeState) {
    using PS = BatteryReader::PowerSourceReading;
    struct Case {
        const char* name;
        bool registryCharging, registryExternal, registryFull;
        std::optional<PS> powerSource;
        bool charging, plugged, full;
        qint64 percent;
    };
    // When there is a power source, it decides whether the laptop is plugged in, even against the
    // registry. Charging may come from either side, but only while plugged in and not full: the
    // first row reports charging and charged together and ends up full, not charging. In the third
    // row both registry flags are true, yet the unplugged power source overrules them. The
    // percentage is the power source's, or the registry's fallback of 75 without one.
    const Case cases[] = {
        {"power source charging but charged", false, true, false, PS{99, true, true, true}, false, true, true,
         99},
        {"registry charging, plugged, not full", true, false, false, PS{80, true, false, {}}, true, true,
         false, 80},
        {"registry charging while unplugged", true, true, false, PS{80, false, false, {}}, false, false,
         false, 80},
        {"charged flag absent: the registry's", false, true, true, PS{100, true, false, {}}, false, true,
         true, 100},
        {"no power source: the registry decides", true, true, false, std::nullopt, true, true, false, 75},
        {"no power source, unplugged", false, false, false, std::nullopt, false, false, false, 75},
    };
    for (const Case& c : cases) {
        auto registry = registryReading();
        registry.isCharging = c.registryCharging;
        registry.externalConnected = c.registryExternal;
        registry.fullyCharged = c.registryFull;
        GateState gate;
        const auto snapshot = BatteryReader::merge(registry, c.powerSource, false, Date{5}, gate);
        EXPECT_EQ(snapshot.isCharging, c.charging) << c.name;
        EXPECT_EQ(snapshot.isPluggedIn, c.plugged) << c.name;
        EXPECT_EQ(snapshot.isFullyCharged, c.full) << c.name;
        EXPECT_EQ(snapshot.percent, c.percent) << c.name;
    }
}

TEST(Merge, TimeEstimates) {
    using PS = BatteryReader::PowerSourceReading;
    auto registry = registryReading();
    // One gate serves all the merges in this test, so the steps cannot be reordered or split
    // without changing what the later ones see.
    GateState gate;

    // No power source, on battery: own estimate to empty (3000 mAh at 1.5 A), none to full.
    auto snapshot = BatteryReader::merge(registry, std::nullopt, false, Date{}, gate);
    EXPECT_EQ(snapshot.timeToEmptyMinutes, 120);
    EXPECT_EQ(snapshot.timeToFullMinutes, std::nullopt);

    // Charging without a system estimate: own estimate to full (1000 mAh at 1.5 A).
    registry.amperageA = 1.5;
    snapshot = BatteryReader::merge(registry, PS{75, true, true, {}, {}, {}}, false, Date{}, gate);
    EXPECT_EQ(snapshot.timeToFullMinutes, 40);
    EXPECT_EQ(snapshot.timeToEmptyMinutes, std::nullopt);
    // The system's estimate to full takes precedence over the own 40 minutes when it is present.
    snapshot = BatteryReader::merge(registry, PS{75, true, true, {}, {}, 55}, false, Date{}, gate);
    EXPECT_EQ(snapshot.timeToFullMinutes, 55);

    // On battery the system's stale estimate passes the gate: replaced from the second read.
    registry.amperageA = -1.5;
    const PS stale{60, false, false, {}, 1200, {}};
    // The stale 1200 is ten times the own 120, and 1.5 A is enough current to count. The two calls
    // have the same arguments; only what the first one left in gate makes the second answer
    // differ.
    EXPECT_EQ(BatteryReader::merge(registry, stale, false, Date{}, gate).timeToEmptyMinutes, 1200);
    EXPECT_EQ(BatteryReader::merge(registry, stale, false, Date{}, gate).timeToEmptyMinutes, 120);
    EXPECT_TRUE(gate.overriding);
    // A reading without the system's value resets the gate.
    BatteryReader::merge(registry, PS{60, false, false, {}, {}, {}}, false, Date{}, gate);
    EXPECT_EQ(gate, GateState{});
}

// The four capacities and the two daily values are all different within their group, so a pair of
// swapped fields in merge would be caught.
TEST(Merge, CopiesTheRegistryAndLeavesTheLiveFieldsEmpty) {
    auto registry = registryReading();
    registry.cycleCount = 187;
    registry.serial = "S";
    registry.gaugeName = "G";
    registry.temperatureC = 29.5;
    registry.voltageV = 11.8;
    registry.lifetime = LifetimeStats{.operatingHours = 5};
    registry.adapter = PowerAdapterInfo{96, {}, {}};
    registry.dailyMaxSoc = 96;
    registry.dailyMinSoc = 38;
    registry.designCycleCount = 1000;
    GateState gate;
    const auto snapshot = BatteryReader::merge(registry, std::nullopt, true, Date{42}, gate);
    EXPECT_EQ(snapshot.timestamp, Date{42});
    EXPECT_EQ(snapshot.designCapacitymAh, 5000);
    EXPECT_EQ(snapshot.currentMaxCapacitymAh, 4000);
    EXPECT_EQ(snapshot.nominalCapacitymAh, 4100);
    EXPECT_EQ(snapshot.currentChargemAh, 3000);
    EXPECT_EQ(snapshot.cycleCount, 187);
    EXPECT_EQ(snapshot.serial, "S");
    EXPECT_EQ(snapshot.gaugeName, "G");
    EXPECT_EQ(snapshot.temperatureC, 29.5);
    EXPECT_EQ(snapshot.voltageV, 11.8);
    EXPECT_EQ(snapshot.amperageA, -1.5);
    EXPECT_EQ(snapshot.lifetime, registry.lifetime);
    EXPECT_EQ(snapshot.adapter, registry.adapter);
    EXPECT_EQ(snapshot.dailyMaxSoc, 96);
    EXPECT_EQ(snapshot.dailyMinSoc, 38);
    EXPECT_EQ(snapshot.designCycleCount, 1000);
    EXPECT_TRUE(snapshot.isLowPowerMode);
    EXPECT_EQ(snapshot.appleMaximumCapacityPercent, std::nullopt);
    // The registry has a voltage of 11.8 and a current of -1.5, from which a power could be worked
    // out, but merge must not do so. These fields stay absent rather than becoming 0.
    EXPECT_EQ(snapshot.livePowerW, std::nullopt);
    EXPECT_EQ(snapshot.liveVoltageV, std::nullopt);
}

// ----- whole reads -----

TEST(Read, ThroughExplicitBackends) {
    FakeBatteryRegistry registry;
    FakePowerSources sources;
    FakeLowPowerMode lowPower;
    FakeSmcClient smc;
    // The backends refer to the four fakes instead of copying them. The test depends on this:
    // properties, the low power flag and the source list are set after this line and must show up
    // in later reads.
    const BatteryReader::Backends backends{registry, sources, lowPower, smc};
    GateState gate;
    // Without a battery entry in the registry the whole read gives nothing.
    EXPECT_EQ(BatteryReader::read(backends, gate, Date{}), std::nullopt);

    registry.properties = PropertyDictionary{{"AppleRawMaxCapacity", integer(4000)},
                                             {"AppleRawCurrentCapacity", integer(2000)},
                                             {"ExternalConnected", PropertyValue::boolean(true)}};
    lowPower.enabled = true;
    auto snapshot = BatteryReader::read(backends, gate, Date{9});
    ASSERT_TRUE(snapshot);
    // The source list is still unset, so the percentage is the registry's fallback, 2000 of 4000,
    // and the plugged state comes from ExternalConnected.
    EXPECT_EQ(snapshot->percent, 50);
    EXPECT_TRUE(snapshot->isPluggedIn);
    EXPECT_TRUE(snapshot->isLowPowerMode);
    EXPECT_EQ(snapshot->timestamp, Date{9});

    // The registry keeps its 50 percent and its ExternalConnected flag. The new source contradicts
    // both, and the snapshot must follow the source.
    sources.list = std::vector<PropertyDictionary>{internalBattery(
        {{"Current Capacity", integer(48)}, {"Power Source State", PropertyValue::text("Battery Power")}})};
    snapshot = BatteryReader::read(backends, gate, Date{});
    EXPECT_EQ(snapshot->percent, 48);
    EXPECT_FALSE(snapshot->isPluggedIn);
}

// The simulated laptop's fixture, read end to end.
TEST(Read, TheSimulatedLaptop) {
    const QString folder = testpaths::fixtures() + "/platform/macbook";
    // Each factory result is held in a local because the read below gets the dereferenced objects,
    // which have to stay alive until it returns.
    auto registry = SimBackends::batteryRegistry(folder);
    auto sources = SimBackends::powerSources(folder);
    auto lowPower = SimBackends::lowPowerMode(folder);
    auto smc = SimBackends::smcClient(folder);
    GateState gate;
    const auto snapshot = BatteryReader::read({*registry, *sources, *lowPower, *smc}, gate, Date{});
    // ASSERT ends the test here if there is no snapshot; EXPECT would carry on and dereference an
    // empty optional. The numbers below belong to the fixture folder and have to change along with
    // it.
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->percent, 62);
    EXPECT_FALSE(snapshot->isPluggedIn);
    EXPECT_EQ(snapshot->designCapacitymAh, 6075);
    EXPECT_EQ(snapshot->currentMaxCapacitymAh, 5190);
    EXPECT_EQ(snapshot->nominalCapacitymAh, 5292);
    EXPECT_EQ(snapshot->currentChargemAh, 3218);
    EXPECT_EQ(snapshot->temperatureC, 29.5);
    EXPECT_EQ(snapshot->amperageA, -1.24);
    // This is the system's estimate, not the own one: 3218 mAh at 1.24 A would give 156. The two
    // are close, so the gate lets 152 through.
    EXPECT_EQ(snapshot->timeToEmptyMinutes, 152);
    EXPECT_EQ(snapshot->dailyMaxSoc, 96);
    ASSERT_TRUE(snapshot->lifetime);
    EXPECT_EQ(snapshot->lifetime->maxDischargeCurrentA, 7.531);
    EXPECT_EQ(snapshot->adapter, std::nullopt);
}

}  // namespace
