#pragma once

#include "platform/property_value.h"

#include <optional>

// The battery controller's registry entries, in the vocabulary the battery reader expects:
// "DesignCapacity", "AppleRawMaxCapacity", "NominalChargeCapacity", "AppleRawCurrentCapacity",
// "MaxCapacity", "CurrentCapacity", "CycleCount", "Temperature", "VirtualTemperature" (hundredths
// of °C), "Voltage" (mV), "InstantAmperage"/"Amperage" (mA, unsigned 64-bit two's complement),
// "IsCharging", "ExternalConnected", "FullyCharged", "Serial", "DeviceName", "AdapterDetails",
// "DesignCycleCount9C", "BatteryData" (a dictionary) …
class BatteryRegistry {
public:
    virtual ~BatteryRegistry() = default;
    // All properties of the battery entry; nothing when there is no battery or they cannot be read.
    virtual std::optional<PropertyDictionary> batteryProperties() = 0;
    // The battery pack entry's "BatteryData" property; nothing when there is no such entry.
    virtual std::optional<PropertyValue> packBatteryData() = 0;
    // After `batteryProperties()` gave nothing: whether that was because the battery is gone (no
    // battery entry, or one marked not present) rather than a read that failed. A backend that
    // cannot tell the two apart says it failed.
    virtual bool isBatteryGone() { return false; }
};
