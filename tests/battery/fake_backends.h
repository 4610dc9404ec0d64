/*
 * Lets battery tests run without hardware by answering the platform interfaces from plain public
 * fields. A test fills in the fields and hands the fake to the code it exercises; an unset
 * optional stands for a source that gave no answer, which differs from an empty list. The
 * controller fake goes further and imitates the byte layout of request and reply records, and it
 * counts calls, opens and closes so that tests can check how the connection is used.
 */
#pragma once

#include "platform/battery_registry.h"
#include "platform/port_registry.h"
#include "platform/power_sources.h"
#include "platform/smc_client.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <map>
#include <optional>
#include <vector>

// In-memory stand-ins for the battery's platform interfaces.

inline PropertyValue integer(qint64 value) {
    return PropertyValue::signedInteger(value);
}

// The unsigned 64-bit pattern the registry uses for a negative value.
inline PropertyValue unsignedPattern(qint64 value) {
    // The cast wraps modulo 2^64, so -1 becomes 18446744073709551615.
    return PropertyValue::unsignedInteger(static_cast<quint64>(value));
}

class FakeBatteryRegistry final : public BatteryRegistry {
public:
    std::optional<PropertyDictionary> properties;
    std::optional<PropertyValue> pack;
    int packReads = 0;

    std::optional<PropertyDictionary> batteryProperties() override { return properties; }
    std::optional<PropertyValue> packBatteryData() override {
        ++packReads;
        return pack;
    }
};

class FakePowerSources final : public PowerSources {
public:
    std::optional<std::vector<PropertyDictionary>> list;
    std::optional<std::vector<PropertyDictionary>> sources() override { return list; }
};

class FakeLowPowerMode final : public LowPowerMode {
public:
    bool enabled = false;
    bool isEnabled() override { return enabled; }
};

// A controller with a table of keys. A key answers its information with `reportedSize` (the
// byte count by default) and its bytes with `bytes`.
class FakeSmcClient final : public SmcClient {
public:
    struct Key {
        QString type;
        QByteArray bytes;
        std::optional<std::uint32_t> reportedSize;
    };
    static constexpr std::uint32_t kHandle = 7;

    bool present = true;
    std::map<QString, Key> keys;
    int calls = 0;
    int opens = 0;
    std::vector<std::uint32_t> closed;

    // Copies the float's bytes in host order, the same way the reply is filled by memcpy below.
    static Key real(float value) {
        return {"flt ", QByteArray(reinterpret_cast<const char*>(&value), 4), {}};
    }
    static Key fixed(std::uint64_t raw) {
        return {"ioft", QByteArray(reinterpret_cast<const char*>(&raw), 8), {}};
    }

    std::optional<std::uint32_t> open() override {
        // Counts failed attempts too, since the increment comes before the test of `present`.
        ++opens;
        return present ? std::optional<std::uint32_t>(kHandle) : std::nullopt;
    }

    std::optional<Record> call(std::uint32_t connection, std::uint32_t selector,
                               const Record& input) override {
        ++calls;
        if (connection != kHandle || selector != kStructSelector) return std::nullopt;
        std::uint32_t code = 0;
        std::memcpy(&code, input.data(), 4);
        QByteArray name;
        // The key's code is unpacked from the highest byte down, so 0x41424344 looks up "ABCD".
        for (int shift = 24; shift >= 0; shift -= 8) name.append(static_cast<char>((code >> shift) & 0xFF));
        Record reply{};
        const auto found = keys.find(QString::fromLatin1(name));
        if (found == keys.end()) {
            // An unknown key still gets a reply, with a nonzero byte at offset 40; nullopt is kept
            // for a wrong handle or selector.
            reply[40] = 0x84;
            return reply;
        }
        const Key& key = found->second;
        // A 9 at offset 42 asks for size and type, answered at offsets 28 and 32; other values get
        // the key's bytes from offset 48.
        if (input[42] == 9) {
            const std::uint32_t size =
                key.reportedSize.value_or(static_cast<std::uint32_t>(key.bytes.size()));
            std::uint32_t type = 0;
            for (const char byte : key.type.toLatin1()) type = type * 256 + static_cast<std::uint8_t>(byte);
            std::memcpy(reply.data() + 28, &size, 4);
            std::memcpy(reply.data() + 32, &type, 4);
        } else {
            // Copies at most 32 bytes, however long the test made the value, and leaves the rest
            // of the reply zero.
            std::memcpy(reply.data() + 48, key.bytes.constData(),
                        std::min<std::size_t>(key.bytes.size(), 32));
        }
        return reply;
    }

    void close(std::uint32_t connection) override { closed.push_back(connection); }
};

class FakePortRegistry final : public PortRegistry {
public:
    std::map<QString, std::vector<Service>> classes;
    std::optional<std::vector<Service>> services(const QString& registryClass) override {
        const auto found = classes.find(registryClass);
        // A class that was not entered gives nullopt, while one entered with no services gives an
        // empty list.
        if (found == classes.end()) return std::nullopt;
        return found->second;
    }
};
