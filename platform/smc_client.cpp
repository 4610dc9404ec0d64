/*
 * Converts between key texts and their 32-bit codes, and places words in the fixed-size record by
 * byte offset. request() builds on writeWord() to fill a record.
 */
#include "platform/smc_client.h"

#include <cstring>

namespace SmcRecord {

std::uint32_t fourCharCode(const QByteArray& text) {
    std::uint32_t code = 0;
    // The cast keeps bytes above 0x7F from going negative where char is signed. "AB" gives 0x4142.
    for (const char byte : text) code = code * 256 + static_cast<std::uint8_t>(byte);
    return code;
}

QString keyText(std::uint32_t code) {
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes.append(static_cast<char>((code >> shift) & 0xFF));
    return QString::fromLatin1(bytes);
}

std::uint32_t readWord(const SmcClient::Record& record, std::size_t offset) {
    std::uint32_t word = 0;
    // memcpy works at any alignment; the offset must leave four bytes, so 76 is the highest.
    std::memcpy(&word, record.data() + offset, sizeof word);
    return word;
}

void writeWord(SmcClient::Record& record, std::size_t offset, std::uint32_t word) {
    std::memcpy(record.data() + offset, &word, sizeof word);
}

SmcClient::Record request(std::uint32_t key, std::uint8_t command, std::uint32_t dataSize) {
    SmcClient::Record record{};
    writeWord(record, kKeyOffset, key);
    writeWord(record, kDataSizeOffset, dataSize);
    record[kCommandOffset] = command;
    return record;
}

}  // namespace SmcRecord
