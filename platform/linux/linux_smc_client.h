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

    // Whether the applesmc driver is there at all.
    static bool hasDriver(const QString& sysfsRoot);

    std::optional<std::uint32_t> open() override;
    std::optional<Record> call(std::uint32_t connection, std::uint32_t selector,
                               const Record& input) override;
    void close(std::uint32_t connection) override;

private:
    std::optional<float> readKey(std::uint32_t keyCode) const;

    QString driverFolder_;
};
