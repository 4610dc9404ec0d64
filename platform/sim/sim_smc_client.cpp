#include "platform/sim/sim_smc_client.h"

#include "platform/sim/sim_fixture.h"

#include <QByteArray>
#include <QJsonObject>

#include <cmath>
#include <cstring>

namespace {

// The key-data record's layout (see SMCService in the battery layer).
constexpr std::size_t kKeyOffset = 0;
constexpr std::size_t kDataSizeOffset = 28;
constexpr std::size_t kDataTypeOffset = 32;
constexpr std::size_t kResultOffset = 40;
constexpr std::size_t kCommandOffset = 42;
constexpr std::size_t kDataOffset = 48;
constexpr std::size_t kDataCapacity = 32;
constexpr std::uint8_t kReadKeyInfoCommand = 9;
constexpr std::uint8_t kReadBytesCommand = 5;
constexpr std::uint8_t kKeyNotFound = 0x84;
constexpr std::uint8_t kBadCommand = 0x85;
constexpr double kFixedPointScale = 65536.0;

std::uint32_t readUInt32(const SmcClient::Record& record, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

void writeUInt32(SmcClient::Record& record, std::size_t offset, std::uint32_t value) {
    std::memcpy(record.data() + offset, &value, sizeof value);
}

QString keyText(std::uint32_t code) {
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes.append(static_cast<char>((code >> shift) & 0xFF));
    return QString::fromLatin1(bytes);
}

std::uint32_t fourCharCode(const QString& text) {
    std::uint32_t code = 0;
    for (const char byte : text.toUtf8()) code = code * 256 + static_cast<std::uint8_t>(byte);
    return code;
}

template <typename T>
QByteArray hostBytes(T value) {
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// A key's bytes as the fixture gives them; nothing when malformed.
std::optional<QByteArray> keyBytes(const QJsonObject& key) {
    const QString type = key.value("type").toString();
    if (key.value("bytes").isString()) return QByteArray::fromHex(key.value("bytes").toString().toLatin1());
    const QJsonValue value = key.value("value");
    if (!value.isDouble()) return std::nullopt;
    if (type == "flt ") return hostBytes(static_cast<float>(value.toDouble()));
    if (type == "ioft") {
        const double scaled = std::round(value.toDouble() * kFixedPointScale);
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
    writeUInt32(reply, kKeyOffset, readUInt32(input, kKeyOffset));
    const QJsonValue entry = fixture->value("keys").toObject().value(keyText(readUInt32(input, kKeyOffset)));
    const auto bytes = entry.isObject() ? keyBytes(entry.toObject()) : std::nullopt;
    if (!bytes) {
        reply[kResultOffset] = kKeyNotFound;
        return reply;
    }
    const QJsonObject key = entry.toObject();
    switch (input[kCommandOffset]) {
        case kReadKeyInfoCommand: {
            const auto size = SimFixture::integer(key.value("size"));
            writeUInt32(reply, kDataSizeOffset, static_cast<std::uint32_t>(size ? *size : bytes->size()));
            writeUInt32(reply, kDataTypeOffset, fourCharCode(key.value("type").toString()));
            return reply;
        }
        case kReadBytesCommand: {
            const std::size_t wanted =
                std::min<std::size_t>(readUInt32(input, kDataSizeOffset), kDataCapacity);
            const std::size_t count = std::min<std::size_t>(wanted, static_cast<std::size_t>(bytes->size()));
            std::memcpy(reply.data() + kDataOffset, bytes->constData(), count);
            return reply;
        }
        default:
            reply[kResultOffset] = kBadCommand;
            return reply;
    }
}
