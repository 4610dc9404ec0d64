#pragma once

#include "platform/port_registry.h"

// USB-C ports from /sys/class/typec: each port<n> is an "AppleHPMInterfaceType10" service with
// "PortNumber" n + 1 (ports are numbered from 1), "ConnectionActive" while a port<n>-partner
// exists, and a power-source feature while connected with the sink power role. Linux has no
// MagSafe, so "AppleHPMInterfaceType11" and every other class list no services.
class LinuxPortRegistry final : public PortRegistry {
public:
    explicit LinuxPortRegistry(QString sysfsRoot);

    std::optional<std::vector<Service>> services(const QString& registryClass) override;

private:
    QString typecFolder_;
};
