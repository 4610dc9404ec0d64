#pragma once

#include "platform/battery_registry.h"
#include "platform/port_registry.h"
#include "platform/power_sources.h"
#include "platform/smc_client.h"

#include <memory>

// The real backends of the battery's platform interfaces on Linux.
namespace LinuxBackends {

std::unique_ptr<BatteryRegistry> batteryRegistry(const QString& sysfsRoot);
std::unique_ptr<PowerSources> powerSources(const QString& sysfsRoot);
std::unique_ptr<LowPowerMode> lowPowerMode();
std::unique_ptr<SmcClient> smcClient(const QString& sysfsRoot);
std::unique_ptr<PortRegistry> portRegistry(const QString& sysfsRoot);

}  // namespace LinuxBackends
