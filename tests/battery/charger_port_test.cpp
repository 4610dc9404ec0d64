/*
 * Checks two separate steps: turning registry entries into a list of charger ports, and reducing
 * such a list to a side, -1 for left or +1 for right. The side tests use hand-built lists, while
 * the scan tests fill a fake registry by class name and compare the whole resulting list, order
 * included. No test chains the two steps.
 */
#include "battery/charger_port.h"
#include "battery/fake_backends.h"

#include <gtest/gtest.h>

namespace {

using ChargerPort::Kind;
using ChargerPort::Port;

// The defaults describe an idle port, so a table row spells out only the ports that matter.
Port magSafe(bool connected = false, bool supplying = false) {
    return {Kind::magSafe, 1, connected, supplying};
}
Port usbC(qint64 number, bool connected = false, bool supplying = false) {
    return {Kind::usbC, number, connected, supplying};
}

TEST(ChargerPortSide, RightOnlyForTheThirdUsbCPortOfTheMagSafeLayout) {
    struct Case {
        const char* name;
        std::vector<Port> ports;
        double expected;
    };
    // The right side needs a MagSafe port in the list and USB-C port 3 as the one clear choice. A
    // supplying port decides first; if none supplies, a single connected port does. Two connected
    // ports without supply, or MagSafe supplying alongside port 3, fall back to -1.
    const Case cases[] = {
        {"MagSafe supplying", {magSafe(true, true), usbC(1), usbC(2), usbC(3)}, -1},
        {"USB-C 3 supplying", {magSafe(), usbC(1), usbC(2), usbC(3, true, true)}, +1},
        {"USB-C 1 supplying", {magSafe(), usbC(1, true, true), usbC(2), usbC(3)}, -1},
        {"USB-C 2 supplying", {magSafe(), usbC(1), usbC(2, true, true), usbC(3)}, -1},
        {"two USB-C ports, no MagSafe", {usbC(1), usbC(2, true, true)}, -1},
        {"three USB-C ports, no MagSafe", {usbC(1), usbC(2), usbC(3, true, true)}, -1},
        {"only USB-C 3 connected, none supplying yet", {magSafe(), usbC(1), usbC(2), usbC(3, true)}, +1},
        {"two connected, none supplying", {magSafe(true), usbC(1), usbC(2), usbC(3, true)}, -1},
        {"MagSafe and USB-C 3 supplying", {magSafe(true, true), usbC(1), usbC(2), usbC(3, true, true)}, -1},
        {"nothing connected", {magSafe(), usbC(1), usbC(2), usbC(3)}, -1},
        {"no ports", {}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ChargerPort::side(c.ports), c.expected) << c.name;
}

TEST(ChargerPortScan, MagSafeFirstThenUsbCWithTheirState) {
    const PropertyValue yes = PropertyValue::signedInteger(1);
    FakePortRegistry registry;
    // Each entry is a property map followed by its feature names. A port number that is missing or
    // stored as text becomes 0, while the connection flag may be a number or a boolean. Supplying
    // takes both a live connection and the power source feature.
    registry.classes["AppleHPMInterfaceType10"] = {
        {{{"PortNumber", integer(1)}, {"ConnectionActive", yes}}, {"IOPortFeaturePowerSource"}},
        {{{"PortNumber", integer(2)}, {"ConnectionActive", yes}}, {"IOPortFeatureUSB"}},
        {{{"ConnectionActive", integer(0)}}, {"IOPortFeaturePowerSource"}},
        {{{"PortNumber", PropertyValue::text("4")}, {"ConnectionActive", PropertyValue::boolean(true)}}, {}},
    };
    registry.classes["AppleHPMInterfaceType11"] = {{{{"PortNumber", integer(1)}}, {}}};
    // MagSafe leads although its class is registered second; within a class the registry's order
    // is kept.
    const std::vector<Port> expected = {
        {Kind::magSafe, 1, false, false}, {Kind::usbC, 1, true, true}, {Kind::usbC, 2, true, false},
        {Kind::usbC, 0, false, false},  // a power-source feature without a connection does not supply
        {Kind::usbC, 0, true, false},
    };
    EXPECT_EQ(ChargerPort::scan(registry), expected);
}

TEST(ChargerPortScan, ClassesThatCannotBeListedAreSkipped) {
    FakePortRegistry registry;
    EXPECT_TRUE(ChargerPort::scan(registry).empty());
    // The other class is still absent here, and that must not discard the ports of the one that is
    // listed.
    registry.classes["AppleHPMInterfaceType10"] = {{{{"PortNumber", integer(3)}}, {}}};
    EXPECT_EQ(ChargerPort::scan(registry), (std::vector<Port>{{Kind::usbC, 3, false, false}}));
}

}  // namespace
