#include "platform/linux/linux_port_registry.h"

#include "platform/linux_test_support.h"

#include <gtest/gtest.h>

namespace {

struct ExpectedPort {
    qint64 number;
    bool isConnected;
    bool isSupplying;
};

TEST(LinuxPortRegistry, ListsTypecPortsAsUsbCServices) {
    LinuxPortRegistry registry(sysfsTree("typec-ports"));
    const auto services = registry.services("AppleHPMInterfaceType10");
    ASSERT_TRUE(services.has_value());
    const ExpectedPort expected[] = {
        {1, true, true},     // port0 takes power from its partner
        {2, true, false},    // port1 powers its partner
        {3, false, false},   // port2 idle, though its role is sink
        {11, false, false},  // port10 comes after port2
    };
    ASSERT_EQ(services->size(), std::size(expected));
    for (std::size_t i = 0; i < services->size(); ++i) {
        const PortRegistry::Service& service = (*services)[i];
        const ExpectedPort& port = expected[i];
        EXPECT_EQ(service.properties.at("PortNumber"), PropertyValue::signedInteger(port.number)) << i;
        EXPECT_EQ(service.properties.at("ConnectionActive"), PropertyValue::boolean(port.isConnected)) << i;
        EXPECT_EQ(service.descendantClasses.contains("IOPortFeaturePowerSource"), port.isSupplying) << i;
    }
}

TEST(LinuxPortRegistry, OtherClassesAndMissingTypecListNothing) {
    LinuxPortRegistry withPorts(sysfsTree("typec-ports"));
    EXPECT_EQ(withPorts.services("AppleHPMInterfaceType11")->size(), 0U);
    LinuxPortRegistry withoutPorts(sysfsTree("no-battery"));
    EXPECT_EQ(withoutPorts.services("AppleHPMInterfaceType10")->size(), 0U);
}

}  // namespace
