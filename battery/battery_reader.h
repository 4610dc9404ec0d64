#pragma once

#include "battery/battery_snapshot.h"
#include "platform/date.h"
#include "platform/property_value.h"

#include <optional>

class BatteryRegistry;
class LowPowerMode;
class PowerSources;
class SmcClient;

// Turns the battery controller's registry entry and the system's power-source list into one
// BatterySnapshot. The power-source list decides what the user sees (percent, plug state, time
// estimates), the registry everything physical. All operations are stateless except the
// process-wide state of the time-to-empty gate.
namespace BatteryReader {

// The registry's values before the merge.
struct RegistryReading {
    qint64 designCapacity = 0;   // mAh
    qint64 maxCapacity = 0;      // mAh
    qint64 nominalCapacity = 0;  // mAh
    qint64 currentCharge = 0;    // mAh
    std::optional<qint64> cycleCount;
    std::optional<QString> serial;
    std::optional<QString> gaugeName;
    std::optional<double> temperatureC;
    std::optional<double> voltageV;
    std::optional<double> amperageA;  // positive into the battery
    bool isCharging = false;
    bool externalConnected = false;
    bool fullyCharged = false;
    qint64 fallbackPercent = 0;
    std::optional<LifetimeStats> lifetime;
    std::optional<PowerAdapterInfo> adapter;
    std::optional<qint64> dailyMaxSoc;
    std::optional<qint64> dailyMinSoc;
    std::optional<qint64> designCycleCount;

    bool operator==(const RegistryReading&) const = default;
};

// The internal battery's entry of the power-source list.
struct PowerSourceReading {
    qint64 percent = 0;  // not clamped
    bool isOnACPower = false;
    bool isCharging = false;
    std::optional<bool> isCharged;
    std::optional<qint64> minutesToEmpty;
    std::optional<qint64> minutesToFull;

    bool operator==(const PowerSourceReading&) const = default;
};

struct Capacities {
    qint64 designmAh = 0;
    qint64 maximummAh = 0;
    qint64 nominalmAh = 0;
    qint64 currentmAh = 0;

    bool operator==(const Capacities&) const = default;
};

// The time-to-empty gate: whether the reader currently prefers its own estimate, and how many
// consecutive reads disagreed with that choice.
struct GateState {
    bool overriding = false;
    qint64 strikes = 0;

    bool operator==(const GateState&) const = default;
};

// The platform interfaces a read goes through. `platform()` gives the process's backends; tests
// hand in their own.
struct Backends {
    BatteryRegistry& registry;
    PowerSources& powerSources;
    LowPowerMode& lowPowerMode;
    SmcClient& smc;

    static Backends platform();
};

// One reading through the platform's backends, with the process-wide gate. Nothing only when the
// registry entry cannot be read; an empty power-source list does not fail it.
std::optional<BatterySnapshot> read();
// One reading through `backends`, with a gate state held by the caller.
std::optional<BatterySnapshot> read(const Backends& backends, GateState& gate, Date now);

std::optional<RegistryReading> readRegistry();
std::optional<RegistryReading> readRegistry(BatteryRegistry& registry, SmcClient& smc);
std::optional<PowerSourceReading> readPowerSource();
std::optional<PowerSourceReading> readPowerSource(PowerSources& powerSources);
// The battery pack entry's "BatteryData" when it is a dictionary.
std::optional<PropertyDictionary> readPackBatteryData();
std::optional<PropertyDictionary> readPackBatteryData(BatteryRegistry& registry);

// The rules, on given values.
Capacities readCapacities(const PropertyDictionary& properties);
LifetimeStats readLifetime(const PropertyDictionary& lifetimeData);
std::optional<PowerAdapterInfo> readAdapter(const PropertyDictionary& properties);
// "VirtualTemperature", else "Temperature" (hundredths of °C); nothing when neither is an integer.
std::optional<double> registryTemperatureC(const PropertyDictionary& properties);
std::optional<PowerSourceReading> powerSourceReading(const std::vector<PropertyDictionary>& sources);

// Whole minutes to move `chargemAh` at `amperageA` when the direction applies; nothing at 50 mA
// or less, or for an estimate that rounds to 0; at most 24 h.
std::optional<qint64> estimateMinutes(qint64 chargemAh, std::optional<double> amperageA, bool applies);

// The system's time to empty is a rolling average that can lag far behind the present draw. The
// gate shows the reader's own estimate instead once two consecutive reads find the system's more
// than 2.5 times higher, and returns to the system's after two consecutive sane reads.
std::optional<qint64> gateTimeEstimate(std::optional<qint64> appleMinutes, std::optional<qint64> ownMinutes,
                                       std::optional<double> amperageA, GateState& state);

// Combines the two readings into a snapshot (absent power-source reading: the registry decides).
BatterySnapshot merge(const RegistryReading& registry, const std::optional<PowerSourceReading>& powerSource,
                      bool isLowPowerMode, Date now, GateState& gate);

}  // namespace BatteryReader
