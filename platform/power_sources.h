#pragma once

#include "platform/property_value.h"

#include <optional>
#include <vector>

// The system's power-source list. Each source is described with the system's own keys:
// "Type" ("InternalBattery" for the machine's battery), "Current Capacity", "Max Capacity",
// "Power Source State" ("AC Power" or "Battery Power"), "Is Charging", "Is Charged",
// "Time to Empty", "Time to Full Charge" (minutes).
class PowerSources {
public:
    virtual ~PowerSources() = default;
    // The descriptions in the system's order; nothing when the information cannot be had.
    virtual std::optional<std::vector<PropertyDictionary>> sources() = 0;
};

// The system's Low Power Mode flag.
class LowPowerMode {
public:
    virtual ~LowPowerMode() = default;
    virtual bool isEnabled() = 0;
};
