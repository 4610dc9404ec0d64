#pragma once

#include "platform/battery_registry.h"
#include "platform/linux/sysfs_power_supplies.h"

// The battery entry built from /sys/class/power_supply. Linux has no smoothed capacity, pack
// data, lifetime statistics, daily charge range, design cycle count or virtual temperature, so
// those keys stay absent and the reader's own fallbacks apply (the nominal capacity mirrors the
// raw maximum).
class LinuxBatteryRegistry final : public BatteryRegistry {
public:
    explicit LinuxBatteryRegistry(QString sysfsRoot);

    std::optional<PropertyDictionary> batteryProperties() override;
    std::optional<PropertyValue> packBatteryData() override;

    // The registry keys for a battery reading and the external supplies.
    static PropertyDictionary propertiesFor(const SysfsPowerSupplies::BatteryReading& battery,
                                            const SysfsPowerSupplies::ExternalPower& external);

private:
    QString sysfsRoot_;
};
