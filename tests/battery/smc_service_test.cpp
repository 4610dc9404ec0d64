/*
 * Checks the controller protocol from the bottom up: packing of four-character codes, the layout
 * of a request record, decoding of values, then key reads and the battery temperature built on
 * them. A fake client stands in for the controller, counts calls and notes closed handles. That
 * shows both which reads stop early and that an opened connection is closed again.
 */
#include "battery/smc_service.h"
#include "battery/fake_backends.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The first character lands in the highest byte: T, B, 0, T are 0x54, 0x42, 0x30, 0x54, giving
// 0x54423054. The order is fixed by arithmetic, not by the host's byte order.
TEST(SMCService, PacksKeysFirstByteHighest) {
    EXPECT_EQ(SmcRecord::fourCharCode("TB0T"), 0x54423054u);
    EXPECT_EQ(SmcRecord::fourCharCode("flt "), 0x666C7420u);
    EXPECT_EQ(SmcRecord::fourCharCode("ioft"), 0x696F6674u);
    EXPECT_EQ(SmcRecord::fourCharCode(""), 0u);
}

// The key sits at byte 0, the data size at byte 28 and the command at byte 42.
TEST(SMCService, RequestsFollowTheRecordLayout) {
    const auto record = SmcRecord::request(0x54423054u, SmcRecord::kReadBytesCommand, 4);
    std::uint32_t key = 0;
    std::uint32_t size = 0;
    // Copied out rather than cast, as the record is a plain run of bytes; the fields are in host
    // byte order.
    std::memcpy(&key, record.data(), 4);
    std::memcpy(&size, record.data() + 28, 4);
    EXPECT_EQ(key, 0x54423054u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(record[42], 5);
    // Every byte outside those three fields must be zero, so a field written at a wrong offset
    // shows up here.
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (i < 4 || (i >= 28 && i < 32) || i == 42) continue;
        EXPECT_EQ(record[i], 0) << "byte " << i;
    }
}

TEST(SMCService, DecodesSingleRealsAndFixedPoint) {
    const float real = 31.5f;
    // 48.16 keeps 16 fraction bits: 32.5 × 65536 = 2129920.
    const std::uint64_t fixed = 2129920;  // 32.5 in 48.16
    const QByteArray realBytes(reinterpret_cast<const char*>(&real), 4);
    const QByteArray fixedBytes(reinterpret_cast<const char*>(&fixed), 8);
    EXPECT_EQ(SMCService::decode(SmcRecord::fourCharCode("flt "), realBytes), 31.5);
    EXPECT_EQ(SMCService::decode(SmcRecord::fourCharCode("ioft"), fixedBytes), 32.5);
    // A value one byte short is refused rather than padded, and so is a type that is neither of
    // the two.
    EXPECT_EQ(SMCService::decode(SmcRecord::fourCharCode("flt "), realBytes.left(3)), std::nullopt);
    EXPECT_EQ(SMCService::decode(SmcRecord::fourCharCode("ioft"), fixedBytes.left(7)), std::nullopt);
    EXPECT_EQ(SMCService::decode(SmcRecord::fourCharCode("sp78"), fixedBytes), std::nullopt);
}

TEST(SMCService, ReadsKeysThroughTwoCallsAndRefusesOddSizes) {
    // The third field of a fake key, when set, is the size the controller reports in place of the
    // data's own length.
    FakeSmcClient client;
    client.keys = {{"TB0T", FakeSmcClient::real(31.0f)},
                   {"ZERO", {"flt ", QByteArray(4, '\0'), 0}},
                   {"HUGE", {"flt ", QByteArray(4, '\0'), 40}},
                   {"SP78", {"sp78", QByteArray(2, '\1'), {}}}};
    EXPECT_EQ(SMCService::readKey(client, "TB0T", FakeSmcClient::kHandle), 31.0);
    EXPECT_EQ(client.calls, 2);

    // A reported size of 0 or 40, or an unknown key, ends the read after the first call, before
    // any data is asked for.
    for (const char* key : {"ZERO", "HUGE", "NONE"}) {
        client.calls = 0;
        EXPECT_EQ(SMCService::readKey(client, key, FakeSmcClient::kHandle), std::nullopt) << key;
        EXPECT_EQ(client.calls, 1) << key << ": no second call";
    }
    EXPECT_EQ(SMCService::readKey(client, "SP78", FakeSmcClient::kHandle), std::nullopt);
    // The key exists, but the handle is not the one the fake gave out.
    EXPECT_EQ(SMCService::readKey(client, "TB0T", FakeSmcClient::kHandle + 1), std::nullopt);
}

// Sensors outside the open range 0 to 80 are left out, as are those of other types; with none left
// there is no temperature. Two readings of 31 and 33 give (31 + 33) / 2 = 32.
TEST(SMCService, BatteryTemperatureIsTheMeanStrictlyBetween0And80) {
    using Keys = std::map<QString, FakeSmcClient::Key>;
    struct Case {
        const char* name;
        Keys keys;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"two of three", {{"TB0T", FakeSmcClient::real(31.0f)}, {"TB1T", FakeSmcClient::real(33.0f)}}, 32.0},
        {"fixed point", {{"TB2T", FakeSmcClient::fixed(2129920)}}, 32.5},
        {"none", {}, std::nullopt},
        {"other types only", {{"TB0T", {"sp78", QByteArray(2, '\x20'), {}}}}, std::nullopt},
        {"exactly 80", {{"TB0T", FakeSmcClient::real(80.0f)}}, std::nullopt},
        {"exactly 0", {{"TB0T", FakeSmcClient::real(0.0f)}}, std::nullopt},
        {"79.5", {{"TB0T", FakeSmcClient::real(79.5f)}}, 79.5},
    };
    for (const Case& c : cases) {
        FakeSmcClient client;
        client.keys = c.keys;
        EXPECT_EQ(SMCService::readBatteryTemperature(client), c.expected) << c.name;
        // The connection is closed exactly once in each case, also when no sensor answered.
        EXPECT_EQ(client.closed, std::vector<std::uint32_t>{FakeSmcClient::kHandle}) << c.name;
    }
}

// A service without a controller holds handle 0, answers reads with nothing and must not close a
// handle it never opened.
TEST(SMCService, WithoutAControllerNothingOpensOrCloses) {
    FakeSmcClient client;
    client.present = false;
    {
        const SMCService service(client);
        EXPECT_FALSE(service.isAvailable());
        EXPECT_EQ(service.connection(), 0u);
        EXPECT_EQ(service.readKey("TB0T"), std::nullopt);
    }
    EXPECT_TRUE(client.closed.empty());
    EXPECT_EQ(SMCService::readBatteryTemperature(client), std::nullopt);
}

// The service owns its handle: it stays open across reads and is closed by the destructor.
TEST(SMCService, ClosesItsConnectionWhenReleased) {
    FakeSmcClient client;
    client.keys = {{"TB0T", FakeSmcClient::real(30.0f)}};
    {
        const SMCService service(client);
        EXPECT_TRUE(service.isAvailable());
        EXPECT_EQ(service.connection(), FakeSmcClient::kHandle);
        EXPECT_EQ(service.readKey("TB0T"), 30.0);
        EXPECT_TRUE(client.closed.empty());
    }
    EXPECT_EQ(client.closed, std::vector<std::uint32_t>{FakeSmcClient::kHandle});
}

}  // namespace
