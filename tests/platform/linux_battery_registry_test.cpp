/*
 * Compares what LinuxBatteryRegistry makes of several sysfs trees with the dictionaries expected
 * under the registry's keys. Each table row names a tree, and one loop builds a registry on it and
 * compares the complete result, so a new kind of laptop needs a tree and a row but no new test
 * code. Rows without a dictionary stand for trees in which no battery of the computer itself is
 * found.
 */
#include "platform/linux/linux_battery_registry.h"

#include "platform/linux_test_support.h"

#include <gtest/gtest.h>

namespace {

// The shorthands fix which kind of PropertyValue the table expects: capacities, counts and
// voltages are signed integers although none of them is negative.
PropertyValue integer(qint64 value) {
    return PropertyValue::signedInteger(value);
}
PropertyValue boolean(bool value) {
    return PropertyValue::boolean(value);
}
PropertyValue text(const char* value) {
    return PropertyValue::text(value);
}

// The numbers in the rows follow from the trees. Energy is divided by the design voltage to get
// mAh: 57 Wh / 11.4 V = 5000 mAh, and 25.65 Wh / 11.4 V = 2250 mAh. Two batteries are added up,
// 900 + 1000 = 1900 mAh and -500 - 250 = -750 for the current, while Serial and DeviceName keep a
// single text.
struct RegistryCase {
    const char* tree;
    // Empty when the tree has no battery to report, which also holds for a tree with nothing but a
    // peripheral's battery. That differs from a dictionary with few keys, as "garbage" gives:
    // there a battery exists, but values that cannot be read are left out.
    std::optional<PropertyDictionary> expected;
};

// Each tree's whole entry is compared, so a key that should stay absent cannot slip in.
const RegistryCase kRegistryCases[] = {
    {"charge-laptop",
     PropertyDictionary{
         {"DesignCapacity", integer(5000)},
         {"AppleRawMaxCapacity", integer(4500)},
         {"AppleRawCurrentCapacity", integer(3000)},
         {"CycleCount", integer(123)},
         {"Voltage", integer(11800)},
         {"Temperature", integer(3050)},
         // The driver's positive current is a discharge, as the status says.
         {"InstantAmperage", registryCurrent(-1500)},
         {"IsCharging", boolean(false)},
         {"FullyCharged", boolean(false)},
         {"ExternalConnected", boolean(false)},
         {"Serial", text("SN-0042")},
         {"DeviceName", text("bq20z451")},
     }},
    {"energy-laptop",
     PropertyDictionary{
         // 57, 51.3 and 25.65 Wh over the 11.4 V design voltage.
         {"DesignCapacity", integer(5000)},
         {"AppleRawMaxCapacity", integer(4500)},
         {"AppleRawCurrentCapacity", integer(2250)},
         {"CycleCount", integer(87)},
         {"Voltage", integer(12000)},
         // 12 W at 12 V, charging.
         {"InstantAmperage", registryCurrent(1000)},
         {"IsCharging", boolean(true)},
         {"FullyCharged", boolean(false)},
         {"ExternalConnected", boolean(true)},
         {"DeviceName", text("DELL 1VX1H")},
         {"AdapterDetails", PropertyValue::dictionary({{"Watts", integer(65)},
                                                       {"Description", text("ucsi-source-psy-USBC000:001")}})},
     }},
    {"plugged-laptop",
     PropertyDictionary{
         {"DesignCapacity", integer(5000)},
         {"AppleRawMaxCapacity", integer(4500)},
         {"AppleRawCurrentCapacity", integer(4600)},
         {"CycleCount", integer(45)},
         {"Voltage", integer(12600)},
         {"InstantAmperage", registryCurrent(0)},
         {"IsCharging", boolean(false)},
         {"FullyCharged", boolean(true)},
         {"ExternalConnected", boolean(true)},
         // An adapter that tells nothing of itself is still there, under its supply's name.
         {"AdapterDetails", PropertyValue::dictionary({{"Description", text("ADP1")}})},
     }},
    {"usb-pd-laptop",
     PropertyDictionary{
         {"DesignCapacity", integer(5000)},
         {"AppleRawMaxCapacity", integer(4800)},
         {"AppleRawCurrentCapacity", integer(1920)},
         {"Voltage", integer(12000)},
         {"InstantAmperage", registryCurrent(2500)},
         {"IsCharging", boolean(true)},
         {"FullyCharged", boolean(false)},
         {"ExternalConnected", boolean(true)},
         // The stronger of the two online sources, from its present voltage and current.
         {"AdapterDetails", PropertyValue::dictionary({{"Watts", integer(45)},
                                                       {"Name", text("Anker PowerPort 45")},
                                                       {"Description", text("ucsi-source-psy-USBC000:001")}})},
     }},
    {"two-batteries",
     PropertyDictionary{
         {"DesignCapacity", integer(2000 + 2000)},
         {"AppleRawMaxCapacity", integer(1800 + 1800)},
         {"AppleRawCurrentCapacity", integer(900 + 1000)},
         {"CycleCount", integer(500)},
         {"Voltage", integer(12100)},
         {"Temperature", integer(3150)},
         {"InstantAmperage", registryCurrent(-500 - 250)},
         {"IsCharging", boolean(false)},
         {"FullyCharged", boolean(false)},
         {"ExternalConnected", boolean(false)},
         {"Serial", text("FIRST")},
         {"DeviceName", text("Internal")},
     }},
    {"garbage",
     PropertyDictionary{
         {"AppleRawMaxCapacity", integer(4500)},
         {"IsCharging", boolean(false)},
         {"FullyCharged", boolean(false)},
         // No supply is listed, so the discharging status tells.
         {"ExternalConnected", boolean(false)},
     }},
    {"peripheral-only", std::nullopt},
    {"no-battery", std::nullopt},
};

TEST(LinuxBatteryRegistry, MapsEachTreeOntoTheRegistryKeys) {
    for (const RegistryCase& c : kRegistryCases) {
        LinuxBatteryRegistry registry(sysfsTree(c.tree));
        // Equality of optionals serves both kinds of row. Readings are expected as they are, not
        // limited to the full capacity: "plugged-laptop" holds 4600 of 4500.
        EXPECT_EQ(registry.batteryProperties(), c.expected) << c.tree;
        // The pack data stays empty for every tree, also for the one with two batteries, whose
        // sums appear in batteryProperties.
        EXPECT_EQ(registry.packBatteryData(), std::nullopt) << c.tree;
    }
}

// A root that does not exist gives the same answer as a tree without a battery, so callers need no
// separate error case.
TEST(LinuxBatteryRegistry, MissingSysfsRootHasNoBattery) {
    LinuxBatteryRegistry registry(sysfsTree("no-such-tree"));
    EXPECT_EQ(registry.batteryProperties(), std::nullopt);
}

}  // namespace
