/*
 * Builds the Linux implementation behind each battery-related platform interface and hands its
 * ownership to the caller. Battery registry and power sources made for the same sysfs root get a
 * common supply reader from a process-wide table; the other backends are made independently of it.
 */
#include "platform/linux/linux_backends.h"

#include "platform/linux/linux_battery_registry.h"
#include "platform/linux/linux_low_power_mode.h"
#include "platform/linux/linux_port_registry.h"
#include "platform/linux/linux_power_sources.h"
#include "platform/linux/linux_smc_client.h"
#include "platform/linux/power_supply_reader.h"

#include <map>
#include <mutex>

namespace LinuxBackends {

namespace {

// The registry and the power-source list of one sysfs root share one reader, so a battery reading
// reads the supply files once.
std::shared_ptr<PowerSupplyReader> sharedSupplies(const QString& sysfsRoot) {
    static std::mutex mutex;
    // Weak pointers let a reader go with the last backend that uses it; the next request for that
    // root then makes a new one. The path's text is the key, so two spellings of one folder get
    // separate readers.
    static std::map<QString, std::weak_ptr<PowerSupplyReader>> readers;
    // The lock spans both the lookup and the insertion; otherwise two threads could each make a
    // reader for the same root.
    const std::lock_guard lock(mutex);
    if (auto reader = readers[sysfsRoot].lock()) return reader;
    auto reader = std::make_shared<PowerSupplyReader>(sysfsRoot, true);
    readers[sysfsRoot] = reader;
    return reader;
}

}  // namespace

std::unique_ptr<BatteryRegistry> batteryRegistry(const QString& sysfsRoot) {
    return std::make_unique<LinuxBatteryRegistry>(sharedSupplies(sysfsRoot));
}
std::unique_ptr<PowerSources> powerSources(const QString& sysfsRoot) {
    return std::make_unique<LinuxPowerSources>(sharedSupplies(sysfsRoot));
}
std::unique_ptr<LowPowerMode> lowPowerMode() {
    return std::make_unique<LinuxLowPowerMode>();
}
std::unique_ptr<SmcClient> smcClient(const QString& sysfsRoot) {
    return std::make_unique<LinuxSmcClient>(sysfsRoot);
}
std::unique_ptr<PortRegistry> portRegistry(const QString& sysfsRoot) {
    return std::make_unique<LinuxPortRegistry>(sysfsRoot);
}

}  // namespace LinuxBackends
