#pragma once

#include <QtGlobal>

#include <vector>

class PortRegistry;

// Through which physical port the machine is being charged, so the plug-in animation can start
// its light on the side where the cable enters.
namespace ChargerPort {

enum class Kind { magSafe, usbC };

struct Port {
    Kind kind = Kind::usbC;
    qint64 number = 0;       // as the registry numbers the port; 0 when it gives none
    bool connected = false;  // a cable or device is attached
    bool supplying = false;  // the partner supplies power to the machine

    bool operator==(const Port&) const = default;
};

// The MagSafe ports, then the USB-C ports, each in the registry's order; empty when none exist.
std::vector<Port> scan();
std::vector<Port> scan(PortRegistry& registry);

// +1 when the charge comes in on the right side, -1 for the left (and whenever unsure).
double side(const std::vector<Port>& ports);

}  // namespace ChargerPort
