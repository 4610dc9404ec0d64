/*
 * Plays the controller for a caller that exchanges key-data records. open() hands out one fixed
 * connection number, and call() refuses any other number or selector before it looks at the
 * request. It then turns the input's key word into text, finds that key in the fixture and fills a
 * fresh reply. An empty optional means the exchange itself failed, while an unknown key or command
 * still gets a reply, with the result byte set.
 */
#include "platform/sim/sim_smc_client.h"

#include "platform/sim/sim_fixture.h"

#include <QByteArray>
#include <QJsonObject>

#include <cmath>
#include <cstring>

namespace {

constexpr std::uint8_t kBadCommand = 0x85;
// Two to the power of 16, for the 16 fraction bits: 30.25 is stored as 1982464.
constexpr double kFixedPointScale = 65536.0;

template <typename T>
QByteArray hostBytes(T value) {
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// A key's bytes as the fixture gives them; nothing when malformed.
std::optional<QByteArray> keyBytes(const QJsonObject& key) {
    const QString type = key.value("type").toString();
    // "bytes" takes precedence over "value" for every type. fromHex() skips characters that are
    // not hexadecimal digits instead of failing.
    if (key.value("bytes").isString()) return QByteArray::fromHex(key.value("bytes").toString().toLatin1());
    const QJsonValue value = key.value("value");
    if (!value.isDouble()) return std::nullopt;
    if (type == "flt ") return hostBytes(static_cast<float>(value.toDouble()));
    if (type == "ioft") {
        const double scaled = std::round(value.toDouble() * kFixedPointScale);
        // Converting a double outside the 64-bit range is undefined, so the limit of 2^64 is
        // tested before the cast. The negated form would refuse NaN as well.
        if (!(scaled >= 0 && scaled < 18446744073709551616.0)) return std::nullopt;
        return hostBytes(static_cast<std::uint64_t>(scaled));
    }
    return std::nullopt;
}

}  // namespace

SimSmcClient::SimSmcClient(QString folder) : folder_(std::move(folder)) {}

std::optional<std::uint32_t> SimSmcClient::open() {
    if (!SimFixture::readObject(folder_, "smc.json")) return std::nullopt;
    return kConnection;
}

void SimSmcClient::close(std::uint32_t) {}

std::optional<SmcClient::Record> SimSmcClient::call(std::uint32_t connection, std::uint32_t selector,
                                                    const Record& input) {
    if (connection != kConnection || selector != kStructSelector) return std::nullopt;
    const auto fixture = SimFixture::readObject(folder_, "smc.json");
    if (!fixture) return std::nullopt;

    Record reply{};
    SmcRecord::writeWord(reply, SmcRecord::kKeyOffset, SmcRecord::readWord(input, SmcRecord::kKeyOffset));
    const QJsonValue entry = fixture->value("keys").toObject().value(
        SmcRecord::keyText(SmcRecord::readWord(input, SmcRecord::kKeyOffset)));
    const auto bytes = entry.isObject() ? keyBytes(entry.toObject()) : std::nullopt;
    if (!bytes) {
        // A malformed entry ends here too, so the caller cannot tell it from a missing key.
        reply[SmcRecord::kResultOffset] = SmcRecord::kResultKeyNotFound;
        return reply;
    }
    const QJsonObject key = entry.toObject();
    switch (input[SmcRecord::kCommandOffset]) {
        case SmcRecord::kReadKeyInfoCommand: {
            // A stated "size" replaces the real byte count in this reply only; the read command
            // below still works from the bytes themselves.
            const auto size = SimFixture::integer(key.value("size"));
            SmcRecord::writeWord(reply, SmcRecord::kDataSizeOffset,
                                 static_cast<std::uint32_t>(size ? *size : bytes->size()));
            SmcRecord::writeWord(reply, SmcRecord::kDataTypeOffset,
                                 SmcRecord::fourCharCode(key.value("type").toString()));
            return reply;
        }
        case SmcRecord::kReadBytesCommand: {
            // Capped by the record's data area and then by the bytes at hand: asking for 8 bytes
            // of a 4-byte "flt " value copies 4 and leaves the rest zero.
            const std::size_t wanted = std::min<std::size_t>(
                SmcRecord::readWord(input, SmcRecord::kDataSizeOffset), SmcRecord::kMaxDataSize);
            const std::size_t count = std::min<std::size_t>(wanted, static_cast<std::size_t>(bytes->size()));
            std::memcpy(reply.data() + SmcRecord::kDataOffset, bytes->constData(), count);
            return reply;
        }
        default:
            reply[SmcRecord::kResultOffset] = kBadCommand;
            return reply;
    }
}
