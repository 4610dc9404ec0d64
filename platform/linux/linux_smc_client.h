#pragma once

#include "platform/smc_client.h"

#include <QString>

// The controller's temperature keys as the applesmc driver exposes them (temp<n>_label holds a
// key such as "TB0T", temp<n>_input its value in millidegrees), answered through the user
// client's record protocol: key information gives type "flt " and size 4 for a key the driver
// lists, reading the bytes gives the value as a single-precision float in host order, and an
// unknown key gets a non-zero result code. Without the driver nothing opens.
class LinuxSmcClient final : public SmcClient {
public:
    explicit LinuxSmcClient(QString sysfsRoot);

    std::optional<std::uint32_t> open() override;
    std::optional<Record> call(std::uint32_t connection, std::uint32_t selector,
                               const Record& input) override;
    void close(std::uint32_t connection) override;

    // The record's fields.
    static constexpr std::size_t kKeyOffset = 0;
    static constexpr std::size_t kDataSizeOffset = 28;
    static constexpr std::size_t kDataTypeOffset = 32;
    static constexpr std::size_t kResultOffset = 40;
    static constexpr std::size_t kCommandOffset = 42;
    static constexpr std::size_t kDataOffset = 48;
    static constexpr std::uint8_t kCommandReadKeyInfo = 9;
    static constexpr std::uint8_t kCommandReadBytes = 5;

    // A key or type text packed into 32 bits, first byte highest.
    static std::uint32_t fourCharacterCode(const QByteArray& text);

private:
    std::optional<float> readKey(std::uint32_t keyCode) const;

    QString driverFolder_;
};
