/*
 * Drives LinuxSmcClient with hand-built byte records against fixture sysfs trees. Reading a value
 * takes two calls on the connection that open() returned: the first asks for key information, and
 * its reply announces a type and a size; the second sends that size back and receives the bytes. A
 * call can fail by returning no reply, or by returning a reply whose result byte is not 0, and the
 * helpers check for both.
 */
#include "platform/linux/linux_smc_client.h"

#include "platform/linux_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Record = SmcClient::Record;

// Bytes not written here stay zero. The two words go in through memcpy, in host byte order,
// because an offset into a byte record promises no alignment.
Record request(const QByteArray& key, std::uint8_t command, std::uint32_t dataSize = 0) {
    Record record{};
    const std::uint32_t code = SmcRecord::fourCharCode(key);
    std::memcpy(record.data() + SmcRecord::kKeyOffset, &code, sizeof code);
    std::memcpy(record.data() + SmcRecord::kDataSizeOffset, &dataSize, sizeof dataSize);
    record[SmcRecord::kCommandOffset] = command;
    return record;
}

std::uint32_t wordAt(const Record& record, std::size_t offset) {
    std::uint32_t word = 0;
    std::memcpy(&word, record.data() + offset, sizeof word);
    return word;
}

// The key's value as the reader decodes it: key information, then the bytes it announced.
std::optional<float> readKey(SmcClient& smc, std::uint32_t connection, const QByteArray& key) {
    const auto info =
        smc.call(connection, SmcClient::kStructSelector, request(key, SmcRecord::kReadKeyInfoCommand));
    if (!info || (*info)[SmcRecord::kResultOffset] != 0) return std::nullopt;
    // EXPECT, not ASSERT: a failed ASSERT does a bare return, which does not compile in a function
    // that returns a value.
    EXPECT_EQ(wordAt(*info, SmcRecord::kDataTypeOffset), SmcRecord::fourCharCode("flt ")) << key.data();
    const std::uint32_t size = wordAt(*info, SmcRecord::kDataSizeOffset);
    const auto bytes =
        smc.call(connection, SmcClient::kStructSelector, request(key, SmcRecord::kReadBytesCommand, size));
    // A key of another size reads as nothing, since the copy below fills a whole float.
    if (!bytes || (*bytes)[SmcRecord::kResultOffset] != 0 || size != sizeof(float)) return std::nullopt;
    float value = 0;
    std::memcpy(&value, bytes->data() + SmcRecord::kDataOffset, sizeof value);
    return value;
}

TEST(LinuxSmcClient, PacksKeysFirstByteHighest) {
    EXPECT_EQ(SmcRecord::fourCharCode("TB0T"), 0x54423054U);
    EXPECT_EQ(SmcRecord::fourCharCode("flt "), 0x666C7420U);
    EXPECT_EQ(SmcRecord::fourCharCode(""), 0U);
}

TEST(LinuxSmcClient, AnswersTheDriversTemperatureKeys) {
    LinuxSmcClient smc(sysfsTree("charge-laptop"));
    const auto connection = smc.open();
    ASSERT_TRUE(connection.has_value());
    EXPECT_NE(*connection, 0U);

    EXPECT_EQ(readKey(smc, *connection, "TB0T"), 31.0F);
    EXPECT_EQ(readKey(smc, *connection, "TB1T"), 33.25F);
    EXPECT_EQ(readKey(smc, *connection, "TC0P"), 50.0F);
    // Listed by the driver but with an unreadable value, and not listed at all.
    EXPECT_EQ(readKey(smc, *connection, "TB2T"), std::nullopt);
    EXPECT_EQ(readKey(smc, *connection, "ZZZZ"), std::nullopt);
    smc.close(*connection);
}

TEST(LinuxSmcClient, RefusesMalformedCalls) {
    LinuxSmcClient smc(sysfsTree("charge-laptop"));
    const std::uint32_t connection = *smc.open();
    // Keeps the two failures apart: nullopt means no reply, a number is the reply's result byte.
    const auto resultOf = [&](std::uint32_t handle, std::uint32_t selector,
                              const Record& input) -> std::optional<int> {
        const auto reply = smc.call(handle, selector, input);
        if (!reply) return std::nullopt;
        return (*reply)[SmcRecord::kResultOffset];
    };
    const Record info = request("TB0T", SmcRecord::kReadKeyInfoCommand);
    // The same record succeeds first, so the two refusals after it come from the changed
    // connection or selector.
    EXPECT_EQ(resultOf(connection, SmcClient::kStructSelector, info), 0);
    EXPECT_EQ(resultOf(connection + 1, SmcClient::kStructSelector, info), std::nullopt)
        << "unknown connection";
    EXPECT_EQ(resultOf(connection, SmcClient::kStructSelector + 1, info), std::nullopt) << "unknown selector";
    // An empty optional also differs from 0, so this check and the next accept either kind of
    // failure.
    EXPECT_NE(resultOf(connection, SmcClient::kStructSelector, request("TB0T", 7)), 0) << "unknown command";
    EXPECT_NE(
        resultOf(connection, SmcClient::kStructSelector, request("TB0T", SmcRecord::kReadBytesCommand, 8)), 0)
        << "a size the key does not have";
}

TEST(LinuxSmcClient, OpensNothingWithoutTheDriver) {
    LinuxSmcClient smc(sysfsTree("no-battery"));
    EXPECT_EQ(smc.open(), std::nullopt);
}

}  // namespace
