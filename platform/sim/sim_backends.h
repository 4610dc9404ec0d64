#pragma once

#include "platform/battery_registry.h"
#include "platform/port_registry.h"
#include "platform/power_sources.h"
#include "platform/smc_client.h"

#include <memory>

// The simulated Mac's backends of the battery's platform interfaces: fixture files re-read on
// every call.
namespace SimBackends {

std::unique_ptr<BatteryRegistry> batteryRegistry(const QString& folder);
std::unique_ptr<PowerSources> powerSources(const QString& folder);
std::unique_ptr<LowPowerMode> lowPowerMode(const QString& folder);
std::unique_ptr<SmcClient> smcClient(const QString& folder);
std::unique_ptr<PortRegistry> portRegistry(const QString& folder);

}  // namespace SimBackends
