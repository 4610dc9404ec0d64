/*
 * Presents the battery readings from sysfs as a property dictionary with the registry's keys and
 * units. Each query takes a fresh reading from the supply reader, notes whether the battery is
 * gone, and maps the values that are present. A value the system does not report leaves its key
 * out, so code reading the dictionary can tell unknown from zero.
 */
#include "platform/linux/linux_battery_registry.h"

#include <limits>

namespace {

using SysfsPowerSupplies::ChargeStatus;

constexpr qint64 kHundredthsPerTenth = 10;

void setInteger(PropertyDictionary& properties, const QString& key, std::optional<qint64> value) {
    if (value) properties[key] = PropertyValue::signedInteger(*value);
}

void setText(PropertyDictionary& properties, const QString& key, const std::optional<QString>& value) {
    if (value) properties[key] = PropertyValue::text(*value);
}

std::optional<qint64> tenthsToHundredths(std::optional<qint64> tenths) {
    // The bound is checked before multiplying, since signed overflow is undefined. A reading of
    // 305 tenths of a degree (30.5 °C) becomes 3050; one too large to scale counts as missing.
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / kHundredthsPerTenth;
    if (!tenths || *tenths > kLimit || *tenths < -kLimit) return std::nullopt;
    return *tenths * kHundredthsPerTenth;
}

std::optional<PropertyValue> adapterDetails(const SysfsPowerSupplies::ExternalPower& external) {
    if (!external.adapter) return std::nullopt;
    PropertyDictionary details;
    setInteger(details, "Watts", external.adapter->watts);
    setText(details, "Name", external.adapter->name);
    setText(details, "Description", external.adapter->description);
    // An adapter with none of these details gives none, so "AdapterDetails" is never an empty
    // dictionary.
    if (details.empty()) return std::nullopt;
    return PropertyValue::dictionary(std::move(details));
}

}  // namespace

// This one makes a reader of its own; the constructor below takes one that may be shared with
// other backends.
LinuxBatteryRegistry::LinuxBatteryRegistry(const QString& sysfsRoot)
    : LinuxBatteryRegistry(std::make_shared<PowerSupplyReader>(sysfsRoot)) {}

LinuxBatteryRegistry::LinuxBatteryRegistry(std::shared_ptr<PowerSupplyReader> supplies)
    : supplies_(std::move(supplies)) {}

std::optional<PropertyDictionary> LinuxBatteryRegistry::batteryProperties() {
    const SysfsPowerSupplies::Supplies supplies = supplies_->fresh();
    // A missing battery counts as gone only when the reading was complete; after a partial one it
    // may merely have been missed. The flag is set anew on each call, so a battery that returns
    // clears it.
    isGone_ = !supplies.battery && supplies.isComplete;
    if (!supplies.battery) return std::nullopt;
    return propertiesFor(*supplies.battery, supplies.external);
}

// Answers none on every call, whatever the supplies report.
std::optional<PropertyValue> LinuxBatteryRegistry::packBatteryData() {
    return std::nullopt;
}

PropertyDictionary LinuxBatteryRegistry::propertiesFor(const SysfsPowerSupplies::BatteryReading& battery,
                                                       const SysfsPowerSupplies::ExternalPower& external) {
    PropertyDictionary properties;
    setInteger(properties, "DesignCapacity", battery.designCapacitymAh);
    setInteger(properties, "AppleRawMaxCapacity", battery.fullChargeCapacitymAh);
    setInteger(properties, "AppleRawCurrentCapacity", battery.remainingCapacitymAh);
    setInteger(properties, "CycleCount", battery.cycleCount);
    setInteger(properties, "Voltage", battery.voltagemV);
    setInteger(properties, "Temperature", tenthsToHundredths(battery.temperatureTenthsC));
    // The registry carries the signed current as its unsigned 64-bit two's complement.
    if (battery.currentmA)
        properties["InstantAmperage"] =
            PropertyValue::unsignedInteger(static_cast<quint64>(*battery.currentmA));
    // An unknown status leaves both keys out. Otherwise both are set: charging gives true and
    // false, full gives false and true, and any other status gives false twice.
    if (battery.status != ChargeStatus::Unknown) {
        properties["IsCharging"] = PropertyValue::boolean(battery.status == ChargeStatus::Charging);
        properties["FullyCharged"] = PropertyValue::boolean(battery.status == ChargeStatus::Full);
    }
    // The battery's status goes in beside the external supplies' reading; when the two settle
    // nothing, the key is left out and not set to false.
    if (const auto connected = SysfsPowerSupplies::isExternalPowerConnected(external, battery.status))
        properties["ExternalConnected"] = PropertyValue::boolean(*connected);
    setText(properties, "Serial", battery.serial);
    setText(properties, "DeviceName", battery.modelName);
    if (auto details = adapterDetails(external)) properties["AdapterDetails"] = std::move(*details);
    return properties;
}
