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
    // What the system does when the battery runs critically low.
    enum class CriticalAction { sleep, hybridSleep, hibernate, powerOff, nothing };

    virtual ~PowerSources() = default;
    // The descriptions in the system's order; nothing when the information cannot be had.
    virtual std::optional<std::vector<PropertyDictionary>> sources() = 0;
    // The action the power service is set to take at a critical battery; nothing where the system
    // does not say. Blocks for a moment: call it off the main thread.
    virtual std::optional<CriticalAction> criticalAction() { return std::nullopt; }
};

// The system's Low Power Mode flag.
class LowPowerMode {
public:
    virtual ~LowPowerMode() = default;
    virtual bool isEnabled() = 0;
};
