#pragma once

#include "platform/battery_registry.h"
#include "platform/linux/power_supply_reader.h"
#include "platform/linux/sysfs_power_supplies.h"

#include <atomic>
#include <memory>

// The battery entry built from /sys/class/power_supply. Linux has no smoothed capacity, pack
// data, lifetime statistics, daily charge range, design cycle count or virtual temperature, so
// those keys stay absent and the reader's own fallbacks apply (the nominal capacity mirrors the
// raw maximum).
class LinuxBatteryRegistry final : public BatteryRegistry {
public:
    // A registry with a reader of its own, or one it shares with the power-source list.
    explicit LinuxBatteryRegistry(const QString& sysfsRoot);
    explicit LinuxBatteryRegistry(std::shared_ptr<PowerSupplyReader> supplies);

    std::optional<PropertyDictionary> batteryProperties() override;
    std::optional<PropertyValue> packBatteryData() override;
    // Gone when the last look listed every supply and read each one's kind, and found no battery.
    bool isBatteryGone() override { return isGone_; }

    // The registry keys for a battery reading and the external supplies.
    static PropertyDictionary propertiesFor(const SysfsPowerSupplies::BatteryReading& battery,
                                            const SysfsPowerSupplies::ExternalPower& external);

private:
    std::shared_ptr<PowerSupplyReader> supplies_;
    // The shortcuts read on their own threads; the last look's word is all they share here.
    std::atomic<bool> isGone_ = false;
};
