#pragma once

#include "platform/smc_client.h"

#include <QString>

#include <cstdint>
#include <optional>

// A connection to the system management controller, which holds sensor values under
// four-character keys. The battery reader uses it only for the battery temperature when the
// gauge reports none; readBatteryTemperature opens and closes its own connection.
class SMCService {
public:
    // Opens a connection on the platform's controller, or on `client`.
    SMCService();
    explicit SMCService(SmcClient& client);
    ~SMCService();  // closes the connection when one is open
    SMCService(const SMCService&) = delete;
    SMCService& operator=(const SMCService&) = delete;

    bool isAvailable() const { return isAvailable_; }
    std::uint32_t connection() const { return connection_; }

    // One key's value on this service's connection; nothing when unavailable.
    std::optional<double> readKey(const QString& key) const;

    // One key's value on an open connection: "flt " (single-precision real) and "ioft" (48.16
    // fixed point) decode; every other type, a failed call or a size outside 1-32 gives nothing.
    static std::optional<double> readKey(SmcClient& client, const QString& key, std::uint32_t connection);

    // The mean of the battery sensors TB0T, TB1T, TB2T that read, when strictly between 0 and
    // 80 °C; nothing otherwise or without a controller.
    static std::optional<double> readBatteryTemperature();
    static std::optional<double> readBatteryTemperature(SmcClient& client);

    // The decoding of a key's bytes by its data type.
    static std::optional<double> decode(std::uint32_t dataType, const QByteArray& bytes);

private:
    SmcClient& client_;
    bool isAvailable_ = false;
    std::uint32_t connection_ = 0;
};
