/*
 * Reads the battery's registry dictionary and the power-source list into two plain intermediate
 * structs, then merges them into one snapshot. Readers of raw dictionaries try several keys in
 * order of preference and convert units, so merge() works on typed values. A failed registry read
 * ends the attempt, while an absent power source makes merge() fall back to registry values. The
 * time-to-empty gate carries state from one read to the next: the argument-free read() shares a
 * process-wide state under a mutex, and the other overload uses the state its caller passes.
 */
#include "battery/battery_reader.h"

#include "battery/registry_value.h"
#include "battery/rounding.h"
#include "battery/smc_service.h"
#include "platform/battery_registry.h"
#include "platform/platform.h"
#include "platform/power_sources.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace BatteryReader {

namespace {

constexpr double kMilliPerUnit = 1000.0;        // mV per V, mA per A
constexpr double kHundredthsPerDegree = 100.0;  // the gauge's temperatures
constexpr double kTenthsPerDegree = 10.0;       // the lifetime average temperature
// On some machines "MaxCapacity" and "CurrentCapacity" hold a percent (at most 100), not mAh.
constexpr qint64 kLowestCapacitymAh = 101;
// Upper cap of the percent computed from the registry's capacities.
constexpr qint64 kFullPercent = 100;
constexpr qint64 kDefaultPowerSourceMaximum = 100;
constexpr double kLowestEstimateCurrentmA = 50.0;  // below this an estimate is meaningless
constexpr double kMinutesPerHour = 60.0;
constexpr qint64 kLongestEstimateMinutes = 1440;  // 24 h
// The gate's thresholds: near idle a current-based estimate means nothing; above the ratio the
// system's estimate counts as stale; this many consecutive verdicts switch the choice.
constexpr double kGateLowestCurrentA = 0.3;
constexpr double kGateStaleRatio = 2.5;
constexpr qint64 kGateStrikesToSwitch = 2;

// Stands in for an absent dictionary, so lookups can bind a reference and simply find nothing
// instead of testing a pointer each time.
const PropertyDictionary kEmptyDictionary;

// The shortcuts read the battery on their own threads while the monitor reads on the main thread;
// the gate's state is the one thing those reads share, so its read-modify-write is serialized.
std::mutex& gateMutex() {
    // A function-local static is constructed on first use, and the language makes that
    // construction thread-safe.
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared state, so gateMutex() must be held for as long as the
// reference is used, not just while fetching it.
GateState& processGate() {
    static GateState state;
    return state;
}

// Where a capacity key is looked up: the top-level dictionary or its "BatteryData"; a key that
// may hold a percent counts only from kLowestCapacitymAh.
struct CapacityKey {
    enum Place { top, batteryData };
    const char* key;
    Place place;
    // Set for a key whose unit differs between machines. A value of 100 is then skipped as a
    // possible percent, while 101 or more is taken as mAh.
    bool mayHoldPercent = false;
};

// The first of `keys` that holds a number (and, for a key that may hold a percent, an mAh value).
std::optional<qint64> firstCapacity(const PropertyDictionary& top, const PropertyDictionary& batteryData,
                                    std::initializer_list<CapacityKey> keys) {
    for (const CapacityKey& entry : keys) {
        const auto value =
            RegistryValue::number(entry.place == CapacityKey::top ? top : batteryData, entry.key);
        if (!value) continue;
        // Skipping rather than returning lets a later key in the list, or the caller's own
        // fallback, supply the capacity.
        if (entry.mayHoldPercent && *value < kLowestCapacitymAh) continue;
        return value;
    }
    return std::nullopt;
}

// Passes absence through, so an unreported value never turns into a measured 0. For example, 12500
// with a divisor of 1000 gives 12.5.
std::optional<double> scaled(std::optional<qint64> value, double divisor) {
    if (!value) return std::nullopt;
    return static_cast<double>(*value) / divisor;
}

// The guard keeps a missing capacity, held as 0, from becoming a divisor. 4000 of 5000 mAh gives
// 80, and 5100 of 5000 rounds to 102 and is cut to 100. The lower end is not clamped.
qint64 fallbackPercent(qint64 currentChargemAh, qint64 maxCapacitymAh) {
    if (maxCapacitymAh < 1) return 0;
    const double percent =
        static_cast<double>(currentChargemAh) / static_cast<double>(maxCapacitymAh) * 100.0;
    return std::min(kFullPercent, roundHalfAwayFromZero(percent));
}

// The daily values and the lifetime data, from "BatteryData" or, failing that, the pack entry.
void readDailyAndLifetime(const PropertyDictionary& batteryData, BatteryRegistry& registry,
                          RegistryReading& reading) {
    std::optional<PropertyDictionary> pack;
    const bool batteryDataIsComplete =
        findProperty(batteryData, "LifetimeData") && findProperty(batteryData, "DailyMaxSoc");
    // The pack entry costs a second registry read, so it is fetched only when one of the two
    // probed keys is missing. The optional owns the dictionary and must outlive packData and the
    // lifetime pointer below, which may both refer into it.
    if (!batteryDataIsComplete) pack = readPackBatteryData(registry);
    const PropertyDictionary& packData = pack ? *pack : kEmptyDictionary;

    // The fallback works per key, so one daily value can come from the battery data and the other
    // from the pack.
    auto daily = [&](const QString& key) {
        auto value = RegistryValue::integer(batteryData, key);
        return value ? value : RegistryValue::integer(packData, key);
    };
    reading.dailyMaxSoc = daily("DailyMaxSoc");
    reading.dailyMinSoc = daily("DailyMinSoc");

    // Lifetime data is taken whole from one dictionary. Its keys are not mixed with the pack's, so
    // a statistic missing from the chosen dictionary stays absent.
    const PropertyDictionary* lifetime = RegistryValue::dictionary(batteryData, "LifetimeData");
    if (!lifetime) lifetime = RegistryValue::dictionary(packData, "LifetimeData");
    if (lifetime) reading.lifetime = readLifetime(*lifetime);
}

}  // namespace

Backends Backends::platform() {
    // The initializers are positional and must follow the order in which Backends declares its
    // reference members.
    return {Platform::batteryRegistry(), Platform::powerSources(), Platform::lowPowerMode(),
            Platform::smcClient()};
}

// Each capacity has its own preference list, with keys that may hold a percent placed last. A
// capacity found nowhere ends as 0, which the later calculations treat as unknown.
Capacities readCapacities(const PropertyDictionary& top) {
    const PropertyDictionary* found = RegistryValue::dictionary(top, "BatteryData");
    const PropertyDictionary& batteryData = found ? *found : kEmptyDictionary;
    Capacities capacities;
    using Key = CapacityKey;
    capacities.designmAh =
        firstCapacity(top, batteryData, {{"DesignCapacity", Key::top}, {"DesignCapacity", Key::batteryData}})
            .value_or(0);
    const auto nominal = firstCapacity(
        top, batteryData, {{"NominalChargeCapacity", Key::top}, {"NominalChargeCapacity", Key::batteryData}});
    const auto maximum = firstCapacity(top, batteryData,
                                       {{"AppleRawMaxCapacity", Key::top},
                                        {"AppleRawMaxCapacity", Key::batteryData},
                                        {"FullChargeCapacity", Key::batteryData},
                                        {"MaxCapacity", Key::top, true}});
    // The two maximums stand in for each other. With a nominal capacity of 4800 and a
    // "MaxCapacity" of 100 as the only maximum key, the 100 is rejected as a percent and both
    // fields become 4800. If neither is found, both are 0.
    capacities.maximummAh = maximum ? *maximum : nominal.value_or(0);
    // Without a smoothed key the nominal capacity mirrors the raw one.
    capacities.nominalmAh = nominal ? *nominal : capacities.maximummAh;
    capacities.currentmAh = firstCapacity(top, batteryData,
                                          {{"AppleRawCurrentCapacity", Key::top},
                                           {"RemainingCapacity", Key::batteryData},
                                           {"CurrentCapacity", Key::top, true}})
                                .value_or(0);
    return capacities;
}

LifetimeStats readLifetime(const PropertyDictionary& data) {
    using RegistryValue::integer;
    LifetimeStats stats;
    // The divisor of 1.0 merely converts to double, since these two temperatures are already in
    // whole degrees, unlike the average, which is in tenths.
    stats.minTempC = scaled(integer(data, "MinimumTemperature"), 1.0);
    stats.maxTempC = scaled(integer(data, "MaximumTemperature"), 1.0);
    stats.avgTempC = scaled(integer(data, "AverageTemperature"), kTenthsPerDegree);
    stats.minVoltageV = scaled(integer(data, "MinimumPackVoltage"), kMilliPerUnit);
    stats.maxVoltageV = scaled(integer(data, "MaximumPackVoltage"), kMilliPerUnit);
    stats.maxChargeCurrentA = scaled(integer(data, "MaximumChargeCurrent"), kMilliPerUnit);
    // Read as a signed current because discharge can be reported as negative. Taking the magnitude
    // turns -5000 mA into 5.0 A.
    if (auto discharge = RegistryValue::signedCurrent(data, QStringList{"MaximumDischargeCurrent"})) {
        stats.maxDischargeCurrentA = std::fabs(static_cast<double>(*discharge)) / kMilliPerUnit;
    }
    stats.operatingHours = integer(data, "TotalOperatingTime");
    return stats;
}

std::optional<PowerAdapterInfo> readAdapter(const PropertyDictionary& top) {
    const PropertyDictionary* details = RegistryValue::dictionary(top, "AdapterDetails");
    if (!details) return std::nullopt;
    PowerAdapterInfo adapter;
    adapter.watts = RegistryValue::integer(*details, "Watts");
    adapter.name = RegistryValue::text(*details, "Name");
    adapter.description = RegistryValue::text(*details, "Description");
    // An empty name or description still says an adapter is there; a watts figure only from 1 W.
    const bool hasWatts = adapter.watts && *adapter.watts >= 1;
    // Wattage alone is enough, and so is a name or description alone. Zero watts with neither text
    // counts as no adapter, but zero watts beside a name is kept as reported.
    if (!hasWatts && !adapter.name && !adapter.description) return std::nullopt;
    return adapter;
}

std::optional<double> registryTemperatureC(const PropertyDictionary& top) {
    // "VirtualTemperature" is the pack's own; "Temperature" can follow the hottest sensor.
    return scaled(RegistryValue::integer(top, QStringList{"VirtualTemperature", "Temperature"}),
                  kHundredthsPerDegree);
}

std::optional<PropertyDictionary> readPackBatteryData() {
    return readPackBatteryData(Platform::batteryRegistry());
}

std::optional<PropertyDictionary> readPackBatteryData(BatteryRegistry& registry) {
    const auto value = registry.packBatteryData();
    // Two cases end here: no pack entry was read, or its value is something other than a
    // dictionary. The dictionary is returned by value because the local that holds it ends with
    // this function.
    if (!value || !value->asDictionary()) return std::nullopt;
    return *value->asDictionary();
}

std::optional<RegistryReading> readRegistry() {
    return readRegistry(Platform::batteryRegistry(), Platform::smcClient());
}

std::optional<RegistryReading> readRegistry(BatteryRegistry& registry, SmcClient& smc) {
    // This local owns the dictionary that top and the nested lookups refer to, so it has to live
    // until the reading is filled in.
    const auto properties = registry.batteryProperties();
    if (!properties) return std::nullopt;
    const PropertyDictionary& top = *properties;
    using namespace RegistryValue;

    RegistryReading reading;
    const Capacities capacities = readCapacities(top);
    reading.designCapacity = capacities.designmAh;
    reading.maxCapacity = capacities.maximummAh;
    reading.nominalCapacity = capacities.nominalmAh;
    reading.currentCharge = capacities.currentmAh;
    reading.cycleCount = integer(top, "CycleCount");
    reading.temperatureC = registryTemperatureC(top);
    // The SMC is queried only when the registry gave neither temperature key, which spares a
    // hardware read in the usual case.
    if (!reading.temperatureC) reading.temperatureC = SMCService::readBatteryTemperature(smc);
    reading.voltageV = scaled(integer(top, "Voltage"), kMilliPerUnit);
    // The instantaneous current is preferred to the averaged one. The sign is kept, because
    // positive means into the battery and powerW() derives its own sign from it.
    reading.amperageA = scaled(signedCurrent(top, QStringList{"InstantAmperage", "Amperage"}), kMilliPerUnit);
    // Needs the two capacities assigned above. merge() uses the result only when there is no
    // power-source reading.
    reading.fallbackPercent = fallbackPercent(reading.currentCharge, reading.maxCapacity);
    reading.designCycleCount = integer(top, "DesignCycleCount9C");
    const PropertyDictionary* batteryData = RegistryValue::dictionary(top, "BatteryData");
    readDailyAndLifetime(batteryData ? *batteryData : kEmptyDictionary, registry, reading);
    reading.adapter = readAdapter(top);
    reading.serial = text(top, "Serial");
    reading.gaugeName = text(top, "DeviceName");
    reading.isCharging = boolean(top, "IsCharging").value_or(false);
    reading.externalConnected = boolean(top, "ExternalConnected").value_or(false);
    reading.fullyCharged = boolean(top, "FullyCharged").value_or(false);
    return reading;
}

std::optional<PowerSourceReading> powerSourceReading(const std::vector<PropertyDictionary>& sources) {
    using namespace RegistryValue;
    // The first matching entry wins. A source without a "Type" compares unequal to the string and
    // is passed over, so other kinds of source in the list do no harm.
    const auto internal = std::find_if(sources.begin(), sources.end(), [](const PropertyDictionary& source) {
        return text(source, "Type") == QString("InternalBattery");
    });
    if (internal == sources.end()) return std::nullopt;
    const PropertyDictionary& source = *internal;

    PowerSourceReading reading;
    const qint64 current = integer(source, "Current Capacity").value_or(0);
    const qint64 maximum = integer(source, "Max Capacity").value_or(kDefaultPowerSourceMaximum);
    // The two capacities are treated as a ratio, so 4100 of 5000 gives 82 just as 82 of 100 does.
    // A maximum below 1 cannot be a divisor, and the current value is then taken as the percent
    // itself.
    reading.percent =
        maximum >= 1
            ? roundHalfAwayFromZero(static_cast<double>(current) / static_cast<double>(maximum) * 100.0)
            : current;
    reading.isOnACPower = text(source, "Power Source State") == QString("AC Power");
    reading.isCharging = boolean(source, "Is Charging").value_or(false);
    // Left optional so that merge() can tell "not charged" from "not reported" and ask the
    // registry only in the second case.
    reading.isCharged = boolean(source, "Is Charged");
    reading.minutesToEmpty = positiveInteger(source, "Time to Empty");
    reading.minutesToFull = positiveInteger(source, "Time to Full Charge");
    return reading;
}

std::optional<PowerSourceReading> readPowerSource() {
    return readPowerSource(Platform::powerSources());
}

std::optional<PowerSourceReading> readPowerSource(PowerSources& powerSources) {
    const auto sources = powerSources.sources();
    // An unreadable list and an empty one are treated alike: both yield no reading.
    if (!sources || sources->empty()) return std::nullopt;
    return powerSourceReading(*sources);
}

// The current's sign is dropped, so the caller states the direction through applies. For example,
// 3000 mAh at -1.5 A is 3000 / 1500 * 60 = 120 minutes.
std::optional<qint64> estimateMinutes(qint64 chargemAh, std::optional<double> amperageA, bool applies) {
    if (!applies || chargemAh <= 0 || !amperageA) return std::nullopt;
    const double currentmA = std::fabs(*amperageA) * kMilliPerUnit;
    // Written as a negated comparison so that a NaN current is rejected too.
    if (!(currentmA > kLowestEstimateCurrentmA)) return std::nullopt;
    const double minutes = static_cast<double>(chargemAh) / currentmA * kMinutesPerHour;
    if (!std::isfinite(minutes)) return std::nullopt;
    // A sub-minute estimate is absent, never 0.
    const qint64 rounded = roundHalfAwayFromZero(minutes);
    if (rounded <= 0) return std::nullopt;
    return std::min(rounded, kLongestEstimateMinutes);
}

std::optional<qint64> gateTimeEstimate(std::optional<qint64> appleMinutes, std::optional<qint64> ownMinutes,
                                       std::optional<double> amperageA, GateState& state) {
    // With no system estimate there is nothing to judge, so the own one is shown, even if absent.
    // Clearing the state makes the next comparison start from the system's choice with no strikes.
    if (!appleMinutes) {
        state = {};
        return ownMinutes;
    }
    // Rules out a zero divisor, a NaN current and a draw too small to trust. On external power
    // merge() supplies no own estimate, so plugging in also clears an earlier override here.
    if (!ownMinutes || *ownMinutes <= 0 || !amperageA || !(std::fabs(*amperageA) >= kGateLowestCurrentA)) {
        state = {};
        return appleMinutes;
    }
    // Minutes of 600 against 200 give 3.0 and count as stale. Exactly 2.5, such as 500 against
    // 200, does not.
    const bool stale =
        static_cast<double>(*appleMinutes) / static_cast<double>(*ownMinutes) > kGateStaleRatio;
    // A strike is a verdict that contradicts the present choice, so the same counter serves both
    // directions. Starting from the system's value, two stale reads of 600 against 200 return 600
    // first and 200 on the second.
    if (stale != state.overriding) {
        ++state.strikes;
        // One odd read does not flip the display.
        if (state.strikes < kGateStrikesToSwitch) return state.overriding ? ownMinutes : appleMinutes;
        state.overriding = stale;
    }
    // Reached after a switch and after any agreeing verdict, which is what makes the strikes
    // consecutive.
    state.strikes = 0;
    return state.overriding ? ownMinutes : appleMinutes;
}

// Calls the gate exactly once, so each merge counts as one read towards its strikes. Merging the
// same readings twice with one gate can therefore change the displayed estimate.
BatterySnapshot merge(const RegistryReading& registry, const std::optional<PowerSourceReading>& powerSource,
                      bool isLowPowerMode, Date now, GateState& gate) {
    BatterySnapshot snapshot;
    snapshot.timestamp = now;
    snapshot.isPluggedIn = powerSource ? powerSource->isOnACPower : registry.externalConnected;
    // A reported "not charged" from the power source overrides the registry's flag. The registry
    // decides only when the power source is absent or silent.
    snapshot.isFullyCharged =
        powerSource && powerSource->isCharged ? *powerSource->isCharged : registry.fullyCharged;
    const bool someoneSaysCharging = (powerSource && powerSource->isCharging) || registry.isCharging;
    // Either source may claim charging, but the claim holds only while plugged in and not full.
    // Both of those fields must therefore be set before this line.
    snapshot.isCharging = someoneSaysCharging && snapshot.isPluggedIn && !snapshot.isFullyCharged;
    snapshot.percent = powerSource ? powerSource->percent : registry.fallbackPercent;

    snapshot.timeToFullMinutes = powerSource ? powerSource->minutesToFull : std::nullopt;
    if (!snapshot.timeToFullMinutes) {
        // The charge still missing is what has to flow in: 5000 - 4000 = 1000 mAh at 2 A gives 30
        // minutes. If the charge equals or exceeds the maximum, the result is absent.
        snapshot.timeToFullMinutes = estimateMinutes(registry.maxCapacity - registry.currentCharge,
                                                     registry.amperageA, snapshot.isCharging);
    }
    const auto ownToEmpty =
        estimateMinutes(registry.currentCharge, registry.amperageA, !snapshot.isPluggedIn);
    const auto appleToEmpty = powerSource ? powerSource->minutesToEmpty : std::nullopt;
    // Unlike time to full, where the own estimate just fills a gap, both estimates go to the gate,
    // which can prefer the own one even when the system gives a value.
    snapshot.timeToEmptyMinutes = gateTimeEstimate(appleToEmpty, ownToEmpty, registry.amperageA, gate);

    snapshot.designCapacitymAh = registry.designCapacity;
    snapshot.currentMaxCapacitymAh = registry.maxCapacity;
    snapshot.nominalCapacitymAh = registry.nominalCapacity;
    snapshot.currentChargemAh = registry.currentCharge;
    snapshot.cycleCount = registry.cycleCount;
    snapshot.serial = registry.serial;
    snapshot.gaugeName = registry.gaugeName;
    snapshot.temperatureC = registry.temperatureC;
    snapshot.voltageV = registry.voltageV;
    snapshot.amperageA = registry.amperageA;
    snapshot.lifetime = registry.lifetime;
    snapshot.isLowPowerMode = isLowPowerMode;
    snapshot.adapter = registry.adapter;
    snapshot.dailyMaxSoc = registry.dailyMaxSoc;
    snapshot.dailyMinSoc = registry.dailyMinSoc;
    snapshot.designCycleCount = registry.designCycleCount;
    return snapshot;
}

// Takes no lock, so a caller that shares one gate between threads has to serialize the calls
// itself.
std::optional<BatterySnapshot> read(const Backends& backends, GateState& gate, Date now) {
    const auto registry = readRegistry(backends.registry, backends.smc);
    if (!registry) return std::nullopt;
    const auto powerSource = readPowerSource(backends.powerSources);
    return merge(*registry, powerSource, backends.lowPowerMode.isEnabled(), now, gate);
}

std::optional<BatterySnapshot> read() {
    const Backends backends = Backends::platform();
    const auto registry = readRegistry(backends.registry, backends.smc);
    if (!registry) return std::nullopt;
    const auto powerSource = readPowerSource(backends.powerSources);
    const bool lowPowerMode = backends.lowPowerMode.isEnabled();
    // Only the merge touches the shared gate; the platform reads above run unlocked.
    const std::lock_guard lock(gateMutex());
    // The arguments are evaluated under the lock, so the timestamp is taken when this read gets
    // its turn at the gate, not when its platform reads began.
    return merge(*registry, powerSource, lowPowerMode, Date::now(), processGate());
}

}  // namespace BatteryReader
