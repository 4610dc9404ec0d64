#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// The system management controller's user client: open a connection, exchange 80-byte key-data
// records with one structured call (selector 2), close it. Integers in the record are in the
// host's byte order; see the battery layer's SMC service for the record's layout.
class SmcClient {
public:
    using Record = std::array<std::uint8_t, 80>;
    static constexpr std::uint32_t kStructSelector = 2;

    virtual ~SmcClient() = default;
    // A non-zero connection handle; nothing when there is no controller or the open is refused.
    virtual std::optional<std::uint32_t> open() = 0;
    // The reply to one call; nothing when the call does not succeed.
    virtual std::optional<Record> call(std::uint32_t connection, std::uint32_t selector,
                                       const Record& input) = 0;
    virtual void close(std::uint32_t connection) = 0;
};

// The key-data record's layout and the helpers every side of the exchange uses. A key or type code
// packs its text's bytes (UTF-8) into 32 bits, first byte highest ("TB0T" is 0x54423054).
namespace SmcRecord {

constexpr std::size_t kKeyOffset = 0;        // the key code
constexpr std::size_t kDataSizeOffset = 28;  // 0 to ask for key information; the key's size
constexpr std::size_t kDataTypeOffset = 32;  // the key's data type code, in a reply
constexpr std::size_t kResultOffset = 40;    // 0 means success, in a reply
constexpr std::size_t kCommandOffset = 42;
constexpr std::size_t kDataOffset = 48;  // the key's bytes, in a reply
constexpr std::uint32_t kMaxDataSize = 32;
constexpr std::uint8_t kReadKeyInfoCommand = 9;
constexpr std::uint8_t kReadBytesCommand = 5;
constexpr std::uint8_t kResultKeyNotFound = 0x84;

std::uint32_t fourCharCode(const QByteArray& text);
inline std::uint32_t fourCharCode(const QString& text) {
    return fourCharCode(text.toUtf8());
}
inline std::uint32_t fourCharCode(const char* text) {
    return fourCharCode(QByteArray(text));
}
QString keyText(std::uint32_t code);
std::uint32_t readWord(const SmcClient::Record& record, std::size_t offset);
void writeWord(SmcClient::Record& record, std::size_t offset, std::uint32_t word);
// A zeroed request for `key` with `command` and `dataSize`.
SmcClient::Record request(std::uint32_t key, std::uint8_t command, std::uint32_t dataSize);

}  // namespace SmcRecord
