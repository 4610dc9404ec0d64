#include "platform/linux/linux_backends.h"

#include "platform/linux/linux_battery_registry.h"
#include "platform/linux/linux_low_power_mode.h"
#include "platform/linux/linux_port_registry.h"
#include "platform/linux/linux_power_sources.h"
#include "platform/linux/linux_smc_client.h"

namespace LinuxBackends {

std::unique_ptr<BatteryRegistry> batteryRegistry(const QString& sysfsRoot) {
    return std::make_unique<LinuxBatteryRegistry>(sysfsRoot);
}
std::unique_ptr<PowerSources> powerSources(const QString& sysfsRoot) {
    return std::make_unique<LinuxPowerSources>(sysfsRoot);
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
