#include "battery/charger_port.h"

#include "battery/registry_value.h"
#include "platform/platform.h"
#include "platform/port_registry.h"

#include <algorithm>

namespace ChargerPort {

namespace {

constexpr double kLeftSide = -1.0;
constexpr double kRightSide = 1.0;
// The laptop layout whose third USB-C port sits on the right: three USB-C ports and MagSafe.
constexpr qint64 kRightHandUsbCPortNumber = 3;
constexpr std::size_t kUsbCPortsOfRightHandLayout = 3;

const char* const kPowerSourceFeatureClass = "IOPortFeaturePowerSource";

struct ScannedClass {
    const char* registryClass;
    Kind kind;
};
const ScannedClass kScannedClasses[] = {
    {"AppleHPMInterfaceType11", Kind::magSafe},
    {"AppleHPMInterfaceType10", Kind::usbC},
};

// A flag stored as a number (non-zero is true); a Boolean serves as well, since the registry's
// Booleans are numbers to its own readers.
bool flag(const PropertyDictionary& properties, const QString& key) {
    const PropertyValue* value = findProperty(properties, key);
    if (!value) return false;
    if (auto boolean = value->asBoolean()) return *boolean;
    if (auto number = RegistryValue::number(*value)) return *number != 0;
    return false;
}

Port portFrom(Kind kind, const PortRegistry::Service& service) {
    Port port;
    port.kind = kind;
    port.number = RegistryValue::number(service.properties, "PortNumber").value_or(0);
    port.connected = flag(service.properties, "ConnectionActive");
    // The port has set up its power-source feature once power flows in through it.
    port.supplying = port.connected && service.descendantClasses.contains(kPowerSourceFeatureClass);
    return port;
}

// The port the charge comes through: the first supplying one, else the only connected one.
const Port* chargingPort(const std::vector<Port>& ports) {
    const auto supplying =
        std::find_if(ports.begin(), ports.end(), [](const Port& p) { return p.supplying; });
    if (supplying != ports.end()) return &*supplying;
    const Port* onlyConnected = nullptr;
    for (const Port& port : ports) {
        if (!port.connected) continue;
        if (onlyConnected) return nullptr;
        onlyConnected = &port;
    }
    return onlyConnected;
}

}  // namespace

std::vector<Port> scan() {
    return scan(Platform::portRegistry());
}

std::vector<Port> scan(PortRegistry& registry) {
    std::vector<Port> ports;
    for (const ScannedClass& scanned : kScannedClasses) {
        const auto services = registry.services(scanned.registryClass);
        if (!services) continue;
        for (const PortRegistry::Service& service : *services)
            ports.push_back(portFrom(scanned.kind, service));
    }
    return ports;
}

double side(const std::vector<Port>& ports) {
    const Port* charging = chargingPort(ports);
    if (!charging) return kLeftSide;
    const auto usbCPorts =
        std::count_if(ports.begin(), ports.end(), [](const Port& p) { return p.kind == Kind::usbC; });
    const bool hasMagSafe =
        std::any_of(ports.begin(), ports.end(), [](const Port& p) { return p.kind == Kind::magSafe; });
    const bool rightHandPort = charging->kind == Kind::usbC && charging->number == kRightHandUsbCPortNumber;
    if (rightHandPort && static_cast<std::size_t>(usbCPorts) == kUsbCPortsOfRightHandLayout && hasMagSafe) {
        return kRightSide;
    }
    return kLeftSide;
}

}  // namespace ChargerPort
