/*
 * Checks how battery current and voltage read from the controller are decoded, judged and turned
 * into power. The first two tests run fixed tables through static rules: raw bytes become amperes
 * or volts, and a pair of values is held against what is known of the battery's state. The later
 * tests follow the whole path from the controller's keys to watts, along with the connection
 * handle and the count of refused reads over a reader's life.
 */
#include "battery/smc_power_reader.h"

#include "battery/fake_backends.h"
#include "battery/smc_service.h"
#include "platform/sim/sim_backends.h"

#include <gtest/gtest.h>

#include <cmath>
#include "test_paths.h"

namespace {

std::uint32_t type(const char* name) {
    return SmcRecord::fourCharCode(name);
}

QByteArray bytes(const char* hex) {
    return QByteArray::fromHex(hex);
}

// The integers count thousandths. Bytes 28fb are 0xfb28 = 64296, as a signed 16-bit number 64296 -
// 65536 = -1240, hence -1.24 A. Bytes 432e are 0x2e43 = 11843, hence 11.843 V. The length must
// match the type exactly, so one byte too few or too many gives no value.
TEST(SMCPowerReader, DecodesSignedCurrentAndUnsignedVoltage) {
    const struct {
        const char* name;
        const char* dataType;
        const char* data;
        std::optional<double> currentA;
        std::optional<double> voltageV;
    } cases[] = {
        // Host byte order (little-endian here): 28fb is 0xfb28.
        {"drain of 1.24 A", "si16", "28fb", -1.24, std::nullopt},
        {"charge of 2.5 A", "si16", "c409", 2.5, std::nullopt},
        {"one byte", "si8 ", "ff", -0.001, std::nullopt},
        {"four bytes", "si32", "18fcffff", -1.0, std::nullopt},
        {"voltage with the high bit set stays positive", "ui16", "ffff", std::nullopt, 65.535},
        {"11.843 V", "ui16", "432e", std::nullopt, 11.843},
        {"too few bytes", "si16", "28", std::nullopt, std::nullopt},
        {"too many bytes", "ui16", "432e00", std::nullopt, std::nullopt},
        {"a real is not an integer", "flt ", "0000803f", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto data = bytes(c.data);
        // The type's prefix picks the decoder. A real goes through both, since neither may take
        // it.
        if (QByteArray(c.dataType).startsWith("si") || QByteArray(c.dataType).startsWith("flt")) {
            const auto current = SMCPowerReader::decodeCurrentA(type(c.dataType), data);
            // Must stop the test on a mismatch: the comparison below dereferences the expected
            // value, which is empty for a refused case.
            ASSERT_EQ(current.has_value(), c.currentA.has_value()) << c.name;
            if (current) {
                EXPECT_NEAR(*current, *c.currentA, 1e-9) << c.name;
            }
        }
        if (QByteArray(c.dataType).startsWith("ui") || QByteArray(c.dataType).startsWith("flt")) {
            const auto voltage = SMCPowerReader::decodeVoltageV(type(c.dataType), data);
            ASSERT_EQ(voltage.has_value(), c.voltageV.has_value()) << c.name;
            if (voltage) {
                EXPECT_NEAR(*voltage, *c.voltageV, 1e-9) << c.name;
            }
        }
    }
    EXPECT_FALSE(SMCPowerReader::decodeCurrentA(type("ui16"), bytes("28fb"))) << "the current key is signed";
    EXPECT_FALSE(SMCPowerReader::decodeVoltageV(type("si16"), bytes("432e")))
        << "the voltage key is unsigned";
}

TEST(SMCPowerReader, PlausibilityRules) {
    using Context = SMCPowerReader::Context;
    // The fields are plugged in, charging, and the registry's voltage, which may be absent.
    const Context unplugged{false, false, 11.8};
    const Context charging{true, true, 12.6};
    const Context onAdapter{true, false, 12.2};
    // Each refused case breaks one rule and keeps the rest. Draining while charging uses 12.6 V,
    // just the registry's value, so only the sign of the current can refuse it. A gap of 0.1 V
    // from the registry passes (12.5 against 12.6), one of 0.7 V does not (12.5 against 11.8).
    const struct {
        const char* name;
        double currentA;
        double voltageV;
        Context context;
        bool accepted;
    } cases[] = {
        {"normal discharge", -1.24, 11.84, unplugged, true},
        {"charging", 2.5, 12.5, charging, true},
        {"the battery helps the adapter", -0.8, 12.1, onAdapter, true},
        {"no registry voltage to compare", -1.0, 11.0, {false, false, std::nullopt}, true},
        {"idle on battery", 0.0, 11.8, unplugged, true},
        {"far from the registry's voltage", -1.0, 12.5, unplugged, false},
        {"impossibly low voltage", -1.0, 2.0, {false, false, std::nullopt}, false},
        {"impossibly high voltage", -1.0, 65.5, {false, false, std::nullopt}, false},
        {"impossible current", -40.0, 11.8, unplugged, false},
        {"draining while charging", -1.5, 12.6, charging, false},
        {"charging while unplugged", 1.5, 11.8, unplugged, false},
        {"not a number", NAN, 11.8, unplugged, false},
        {"not a number of volts", -1.0, NAN, {false, false, std::nullopt}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SMCPowerReader::isPlausible(c.currentA, c.voltageV, c.context), c.accepted) << c.name;
    }
}

// The connection opens at the first read, serves the later ones and closes with the reader. A
// refused read counts as a failure whatever the cause.
TEST(SMCPowerReader, ReadsThroughItsOwnConnectionAndCountsRefusals) {
    FakeSmcClient client;
    client.keys["B0AC"] = {"si16", bytes("28fb"), {}};
    client.keys["B0AV"] = {"ui16", bytes("432e"), {}};
    {
        SMCPowerReader reader(client);
        EXPECT_EQ(reader.conn(), 0u) << "nothing opens before the first read";
        const auto reading = reader.read({false, false, 11.843});
        ASSERT_TRUE(reading);
        EXPECT_NEAR(reading->watts, -1.24 * 11.843, 1e-9);
        EXPECT_NEAR(reading->volts, 11.843, 1e-9);
        EXPECT_TRUE(reading->fromSMC);
        EXPECT_EQ(reader.conn(), FakeSmcClient::kHandle);

        EXPECT_FALSE(reader.read({false, true, 11.843})) << "draining while charging";
        client.keys.erase("B0AV");
        EXPECT_FALSE(reader.read({false, false, 11.843}));
        // One refusal came from the implausible state, the other from the erased voltage key.
        EXPECT_EQ(reader.failures(), 2);
        EXPECT_EQ(client.opens, 1);
    }
    // The inner scope has destroyed the reader, which closed its one handle.
    EXPECT_EQ(client.closed, std::vector<std::uint32_t>{FakeSmcClient::kHandle});

    // With no controller the handle stays 0, yet the attempt still counts as a failure.
    client.present = false;
    SMCPowerReader without(client);
    EXPECT_FALSE(without.read({}));
    EXPECT_EQ(without.conn(), 0u);
    EXPECT_EQ(without.failures(), 1);
}

// The fixture's keys must give the same power as its gauge: -1.24 A × 11.843 V = -14.685 W.
TEST(SMCPowerReader, TheSimulatedLaptopsControllerAgreesWithItsGauge) {
    const auto client = SimBackends::smcClient(testpaths::fixtures() + "/platform/macbook");
    SMCPowerReader reader(*client);
    const auto reading = reader.read({false, false, 11.843});
    ASSERT_TRUE(reading);
    EXPECT_NEAR(reading->watts, -14.685, 0.001);
    EXPECT_NEAR(reading->volts, 11.843, 1e-9);
}

}  // namespace
