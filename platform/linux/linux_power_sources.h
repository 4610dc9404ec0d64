#pragma once

#include "platform/linux/power_supply_reader.h"
#include "platform/linux/sysfs_power_supplies.h"
#include "platform/power_sources.h"

#include <QVariantMap>

#include <memory>

// The power-source list: UPower's view of the laptop battery when the daemon answers on the
// system bus, else the same figures from /sys/class/power_supply. Either way the list holds at
// most one source, the "InternalBattery", and is empty on a machine without a battery.
class LinuxPowerSources final : public PowerSources {
public:
    // A list with a reader of its own, or one it shares with the battery registry.
    explicit LinuxPowerSources(const QString& sysfsRoot);
    explicit LinuxPowerSources(std::shared_ptr<PowerSupplyReader> supplies);

    std::optional<std::vector<PropertyDictionary>> sources() override;
    // UPower's critical action; nothing without the daemon.
    std::optional<CriticalAction> criticalAction() override;

    // The action named by UPower's GetCriticalAction ("PowerOff", "Hibernate", "HybridSleep",
    // "Suspend", "Ignore"); nothing for a name it does not know.
    static std::optional<CriticalAction> criticalActionNamed(const QString& name);

    // The description of a UPower device (its org.freedesktop.UPower.Device properties) given
    // the daemon's OnBattery flag; nothing unless it is a present battery with a percentage.
    static std::optional<PropertyDictionary> describeUPowerDevice(const QVariantMap& device,
                                                                  bool isOnBattery);
    // The description from sysfs; nothing without a battery or when its charge percent is unknown.
    static std::optional<PropertyDictionary> describeSysfs(const SysfsPowerSupplies::Supplies& supplies);

private:
    std::optional<PropertyDictionary> fromUPower() const;
    std::vector<PropertyDictionary> fromSysfs();

    std::shared_ptr<PowerSupplyReader> supplies_;
};
