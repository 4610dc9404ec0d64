#pragma once

#include "platform/linux/sysfs_power_supplies.h"
#include "platform/power_sources.h"

#include <QVariantMap>

// The power-source list: UPower's view of the laptop battery when the daemon answers on the
// system bus, else the same figures from /sys/class/power_supply. Either way the list holds at
// most one source, the "InternalBattery", and is empty on a machine without a battery.
class LinuxPowerSources final : public PowerSources {
public:
    explicit LinuxPowerSources(QString sysfsRoot);

    std::optional<std::vector<PropertyDictionary>> sources() override;

    // The description of a UPower device (its org.freedesktop.UPower.Device properties) given
    // the daemon's OnBattery flag; nothing unless it is a present battery with a percentage.
    static std::optional<PropertyDictionary> describeUPowerDevice(const QVariantMap& device,
                                                                  bool isOnBattery);
    // The description from sysfs; nothing when the charge percent is unknown.
    static std::optional<PropertyDictionary> describeSysfs(const SysfsPowerSupplies::BatteryReading& battery,
                                                           const SysfsPowerSupplies::ExternalPower& external);

private:
    std::optional<PropertyDictionary> fromUPower() const;
    std::vector<PropertyDictionary> fromSysfs() const;

    QString sysfsRoot_;
};
