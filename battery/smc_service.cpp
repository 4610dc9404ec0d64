/*
 * Reads controller keys as doubles and averages the battery temperature sensors. An instance opens
 * its connection in the constructor and closes it in the destructor; if opening fails, it stays
 * unavailable and its key reads return nothing. A key read asks for the type and size, then for
 * that many bytes, and decodes one of two supported types. The static temperature functions make
 * their own short-lived instance, so callers need none.
 */
#include "battery/smc_service.h"

#include "platform/platform.h"

#include <QByteArray>

#include <cstring>

namespace {

constexpr double kFixedPointScale = 65536.0;  // "ioft" is a 48.16 fixed-point number
// Outside this range (both bounds excluded) a battery sensor is absent or broken.
constexpr double kLowestBatteryTemperatureC = 0.0;
constexpr double kHighestBatteryTemperatureC = 80.0;
const char* const kBatteryTemperatureKeys[] = {"TB0T", "TB1T", "TB2T"};

}  // namespace

SMCService::SMCService() : SMCService(Platform::smcClient()) {}

SMCService::SMCService(SmcClient& client) : client_(client) {
    const auto opened = client_.open();
    // A handle of 0 counts as a failed open, which lets the destructor use 0 to mean there is
    // nothing to close.
    if (opened && *opened != 0) {
        connection_ = *opened;
        isAvailable_ = true;
    }
}

SMCService::~SMCService() {
    if (connection_ != 0) client_.close(connection_);
}

std::optional<double> SMCService::readKey(const QString& key) const {
    if (!isAvailable_) return std::nullopt;
    return readKey(client_, key, connection_);
}

std::optional<double> SMCService::decode(std::uint32_t dataType, const QByteArray& bytes) {
    if (dataType == SmcRecord::fourCharCode("flt ")) {
        float value = 0;
        // Fewer bytes than the type needs would make the copy read past the buffer. Extra bytes
        // are accepted and ignored.
        if (static_cast<std::size_t>(bytes.size()) < sizeof value) return std::nullopt;
        std::memcpy(&value, bytes.constData(), sizeof value);
        return static_cast<double>(value);
    }
    if (dataType == SmcRecord::fourCharCode("ioft")) {
        std::uint64_t value = 0;
        if (static_cast<std::size_t>(bytes.size()) < sizeof value) return std::nullopt;
        std::memcpy(&value, bytes.constData(), sizeof value);
        // Dividing by 2^16 restores the fraction: a raw 1998848 gives 30.5.
        return static_cast<double>(value) / kFixedPointScale;
    }
    return std::nullopt;
}

// Works on the caller's connection and neither opens nor closes it.
std::optional<double> SMCService::readKey(SmcClient& client, const QString& key, std::uint32_t connection) {
    const std::uint32_t code = SmcRecord::fourCharCode(key);
    const auto info = client.call(connection, SmcClient::kStructSelector,
                                  SmcRecord::request(code, SmcRecord::kReadKeyInfoCommand, 0));
    if (!info || (*info)[SmcRecord::kResultOffset] != 0) return std::nullopt;
    const std::uint32_t dataSize = SmcRecord::readWord(*info, SmcRecord::kDataSizeOffset);
    const std::uint32_t dataType = SmcRecord::readWord(*info, SmcRecord::kDataTypeOffset);
    // The reported size sets both the second request and the copy from its reply, so it is bounded
    // before either.
    if (dataSize < 1 || dataSize > SmcRecord::kMaxDataSize) return std::nullopt;

    const auto reply = client.call(connection, SmcClient::kStructSelector,
                                   SmcRecord::request(code, SmcRecord::kReadBytesCommand, dataSize));
    if (!reply || (*reply)[SmcRecord::kResultOffset] != 0) return std::nullopt;
    const QByteArray bytes(reinterpret_cast<const char*>(reply->data() + SmcRecord::kDataOffset),
                           static_cast<qsizetype>(dataSize));
    return decode(dataType, bytes);
}

std::optional<double> SMCService::readBatteryTemperature() {
    return readBatteryTemperature(Platform::smcClient());
}

std::optional<double> SMCService::readBatteryTemperature(SmcClient& client) {
    // The connection lives only for this call, so the monitor and a shortcut may read at once.
    const SMCService service(client);
    if (!service.isAvailable()) return std::nullopt;
    double sum = 0;
    int count = 0;
    for (const char* key : kBatteryTemperatureKeys) {
        // A sensor without a value is left out of the count as well as the sum, so 30 and 32 with
        // the third missing average 31.
        if (auto value = service.readKey(key)) {
            sum += *value;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    const double mean = sum / count;
    // The negated form also refuses NaN, for which both comparisons are false.
    if (!(mean > kLowestBatteryTemperatureC && mean < kHighestBatteryTemperatureC)) return std::nullopt;
    return mean;
}
