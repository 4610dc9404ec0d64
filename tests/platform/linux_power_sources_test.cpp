#include "platform/linux/linux_power_sources.h"

#include "platform/linux_test_support.h"

#include <gtest/gtest.h>

// Only the two mappings are exercised here: sources() asks the system bus first, which unit
// tests must not touch (the private-bus tests under dbus/ cover it).
namespace {

PropertyDictionary internalBattery(qint64 percent, const char* state) {
    PropertyDictionary description{
        {"Type", PropertyValue::text("InternalBattery")},
        {"Current Capacity", PropertyValue::signedInteger(percent)},
        {"Max Capacity", PropertyValue::signedInteger(100)},
    };
    if (state) description["Power Source State"] = PropertyValue::text(state);
    return description;
}

PropertyDictionary with(PropertyDictionary description, const QString& key, PropertyValue value) {
    description[key] = std::move(value);
    return description;
}

PropertyDictionary flags(PropertyDictionary description, bool isCharging, std::optional<bool> isCharged) {
    description["Is Charging"] = PropertyValue::boolean(isCharging);
    if (isCharged) description["Is Charged"] = PropertyValue::boolean(*isCharged);
    return description;
}

PropertyValue minutes(qint64 value) {
    return PropertyValue::signedInteger(value);
}

std::optional<PropertyDictionary> describeTree(const char* tree) {
    return LinuxPowerSources::describeSysfs(SysfsPowerSupplies::read(sysfsTree(tree)));
}

TEST(LinuxPowerSources, DescribesTheSysfsBattery) {
    struct Case {
        const char* tree;
        std::optional<PropertyDictionary> expected;
    };
    const Case cases[] = {
        {"charge-laptop",
         with(flags(internalBattery(67, "Battery Power"), false, false), "Time to Empty", minutes(120))},
        {"energy-laptop",
         with(flags(internalBattery(50, "AC Power"), true, false), "Time to Full Charge", minutes(90))},
        // 1900 of 3600 mAh; neither battery's own estimate holds for the pair.
        {"two-batteries", flags(internalBattery(53, "Battery Power"), false, false)},
        // 4600 of 4500 mAh and no capacity file: a full battery, never 102 %.
        {"plugged-laptop", flags(internalBattery(100, "AC Power"), false, true)},
        {"usb-pd-laptop", flags(internalBattery(40, "AC Power"), true, false)},
        // No percent to show: no source, so the reader relies on the registry.
        {"garbage", std::nullopt},
        {"peripheral-only", std::nullopt},
        {"no-battery", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(describeTree(c.tree), c.expected) << c.tree;
}

QVariantMap upowerBattery(double percentage, uint state) {
    return {{"Type", 2U},
            {"IsPresent", true},
            {"PowerSupply", true},
            {"Percentage", percentage},
            {"State", state},
            {"TimeToEmpty", qlonglong{0}},
            {"TimeToFull", qlonglong{0}}};
}

QVariantMap changed(QVariantMap device, const QString& key, const QVariant& value) {
    device[key] = value;
    return device;
}

TEST(LinuxPowerSources, DescribesAUPowerDevice) {
    constexpr uint kCharging = 1;
    constexpr uint kDischarging = 2;
    constexpr uint kFullyCharged = 4;
    constexpr uint kPendingCharge = 5;
    struct Case {
        const char* name;
        QVariantMap device;
        bool isOnBattery;
        std::optional<PropertyDictionary> expected;
    };
    const Case cases[] = {
        {"discharging, seconds to minutes, half a percent rounds up",
         changed(upowerBattery(42.5, kDischarging), "TimeToEmpty", qlonglong{5430}), true,
         with(flags(internalBattery(43, "Battery Power"), false, false), "Time to Empty", minutes(91))},
        {"charging", changed(upowerBattery(80, kCharging), "TimeToFull", qlonglong{1800}), false,
         with(flags(internalBattery(80, "AC Power"), true, false), "Time to Full Charge", minutes(30))},
        {"a sub-minute estimate is left out",
         changed(upowerBattery(99, kCharging), "TimeToFull", qlonglong{20}), false,
         flags(internalBattery(99, "AC Power"), true, false)},
        {"fully charged", upowerBattery(100, kFullyCharged), false,
         flags(internalBattery(100, "AC Power"), false, true)},
        {"held below full on AC", upowerBattery(80, kPendingCharge), false,
         flags(internalBattery(80, "AC Power"), false, false)},
        {"unknown state says nothing of full", upowerBattery(55, 0), true,
         flags(internalBattery(55, "Battery Power"), false, std::nullopt)},
        {"display device without a battery",
         changed(changed(upowerBattery(0, 0), "Type", 0U), "IsPresent", false), false, std::nullopt},
        {"a mouse does not power the machine",
         changed(changed(upowerBattery(70, kDischarging), "Type", 5U), "PowerSupply", false), false,
         std::nullopt},
        {"percentage missing", changed(upowerBattery(70, kDischarging), "Percentage", QVariant()), true,
         std::nullopt},
        {"percentage of another kind", changed(upowerBattery(70, kDischarging), "Percentage", "70"), true,
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinuxPowerSources::describeUPowerDevice(c.device, c.isOnBattery), c.expected) << c.name;
}

}  // namespace
