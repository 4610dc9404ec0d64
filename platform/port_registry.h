#pragma once

#include "platform/property_value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The charging-port controllers of the registry: "AppleHPMInterfaceType11" (MagSafe) and
// "AppleHPMInterfaceType10" (USB-C). Each service has its properties ("PortNumber",
// "ConnectionActive") and the classes its descendants conform to ("IOPortFeaturePowerSource"
// once the port takes power in).
class PortRegistry {
public:
    struct Service {
        PropertyDictionary properties;
        QStringList descendantClasses;
    };

    virtual ~PortRegistry() = default;
    // The services of a registry class in iteration order; nothing when they cannot be listed.
    virtual std::optional<std::vector<Service>> services(const QString& registryClass) = 0;
};
