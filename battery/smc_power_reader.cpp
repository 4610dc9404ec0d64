/*
 * Reads battery current and voltage from the controller and multiplies them into a signed wattage
 * once both decode and pass a plausibility test. A read opens the connection if none is held, then
 * fetches each key in two steps, first its type and size, then its bytes. The connection is kept
 * for later reads and closed by the destructor. A problem at any step ends as an absent reading
 * and one counted failure.
 */
#include "battery/smc_power_reader.h"

#include "battery/smc_service.h"
#include "platform/platform.h"
#include "platform/smc_client.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kMilliPerUnit = 1000.0;

// The byte count an integer type needs; 0 for any other type.
std::size_t integerSize(std::uint32_t dataType, bool isSigned) {
    // Each pair is the unsigned and the signed name of one width. Type codes have four characters,
    // so the trailing space of the 8-bit names is part of the code.
    const char* const names[][2] = {{"ui8 ", "si8 "}, {"ui16", "si16"}, {"ui32", "si32"}};
    const std::size_t sizes[] = {1, 2, 4};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        if (dataType == SmcRecord::fourCharCode(names[i][isSigned ? 1 : 0])) return sizes[i];
    }
    return 0;
}

template <typename T>
T hostValue(const QByteArray& bytes) {
    T value = 0;
    // Copying the bytes avoids reading the buffer through a pointer of another type. The caller
    // must have checked that sizeof(T) bytes are present.
    std::memcpy(&value, bytes.constData(), sizeof value);
    return value;
}

std::optional<double> decodeInteger(std::uint32_t dataType, const QByteArray& bytes, bool isSigned) {
    const std::size_t size = integerSize(dataType, isSigned);
    // Size 0 means the type is not an integer of the wanted signedness. The length must match
    // exactly, so two bytes under a 32-bit type are refused.
    if (size == 0 || static_cast<std::size_t>(bytes.size()) != size) return std::nullopt;
    switch (size) {
        case 1:
            return isSigned ? hostValue<std::int8_t>(bytes) : hostValue<std::uint8_t>(bytes);
        case 2:
            return isSigned ? hostValue<std::int16_t>(bytes) : hostValue<std::uint16_t>(bytes);
        default:
            // Both branches are cast first, because the common type of a signed and an unsigned
            // 32-bit integer is unsigned: -1 would become 4294967295. The narrower types promote
            // to int, which holds either.
            return isSigned ? static_cast<double>(hostValue<std::int32_t>(bytes))
                            : static_cast<double>(hostValue<std::uint32_t>(bytes));
    }
}

}  // namespace

SMCPowerReader::SMCPowerReader() : SMCPowerReader(Platform::smcClient()) {}

SMCPowerReader::SMCPowerReader(SmcClient& client) : client_(client) {}

SMCPowerReader::~SMCPowerReader() {
    if (conn_ != 0) client_.close(conn_);
}

std::optional<double> SMCPowerReader::decodeCurrentA(std::uint32_t dataType, const QByteArray& bytes) {
    const auto milliamps = decodeInteger(dataType, bytes, true);
    if (!milliamps) return std::nullopt;
    return *milliamps / kMilliPerUnit;
}

std::optional<double> SMCPowerReader::decodeVoltageV(std::uint32_t dataType, const QByteArray& bytes) {
    const auto millivolts = decodeInteger(dataType, bytes, false);
    if (!millivolts) return std::nullopt;
    return *millivolts / kMilliPerUnit;
}

bool SMCPowerReader::isPlausible(double amperageA, double voltageV, const Context& context) {
    // NaN has to be caught first: the comparisons below are all false for it and would let it
    // pass.
    if (!std::isfinite(amperageA) || !std::isfinite(voltageV)) return false;
    if (voltageV < kLowestPackVoltageV || voltageV > kHighestPackVoltageV) return false;
    if (std::fabs(amperageA) > kHighestCurrentA) return false;
    // The comparison is skipped when the registry gives no voltage. With 12.7 V there, a reading
    // of 12.1 V is 0.6 V off and refused.
    if (context.registryVoltageV && std::fabs(voltageV - *context.registryVoltageV) > kRegistryAgreementV)
        return false;
    // Inside the idle band neither flag is set, so -0.04 A passes even while the battery reports
    // charging.
    const bool drains = amperageA < -kIdleCurrentA;
    const bool charges = amperageA > kIdleCurrentA;
    // A battery that says it charges cannot be draining, and without an adapter nothing charges it.
    // Draining on the adapter is real: the battery helps an adapter too small for the load.
    if (drains && context.isCharging) return false;
    if (charges && !context.isPluggedIn) return false;
    return true;
}

std::optional<QByteArray> SMCPowerReader::readKeyBytes(const char* key, std::uint32_t& dataType) {
    const std::uint32_t code = SmcRecord::fourCharCode(key);
    const auto info = client_.call(conn_, SmcClient::kStructSelector,
                                   SmcRecord::request(code, SmcRecord::kReadKeyInfoCommand, 0));
    if (!info || (*info)[SmcRecord::kResultOffset] != 0) return std::nullopt;
    const std::uint32_t size = SmcRecord::readWord(*info, SmcRecord::kDataSizeOffset);
    dataType = SmcRecord::readWord(*info, SmcRecord::kDataTypeOffset);
    // The size comes from the reply and sets the length of the copy below, so it is bounded first.
    // `dataType` is already written by now and has meaning only if bytes are returned.
    if (size < 1 || size > SmcRecord::kMaxDataSize) return std::nullopt;
    const auto reply = client_.call(conn_, SmcClient::kStructSelector,
                                    SmcRecord::request(code, SmcRecord::kReadBytesCommand, size));
    if (!reply || (*reply)[SmcRecord::kResultOffset] != 0) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(reply->data() + SmcRecord::kDataOffset),
                      static_cast<qsizetype>(size));
}

std::optional<LiveReading> SMCPowerReader::read(const Context& context) {
    if (conn_ == 0) {
        const auto opened = client_.open();
        // Zero stands for no connection, so a failed open leaves `conn_` at 0 and the next read
        // tries again.
        if (opened && *opened != 0) conn_ = *opened;
    }
    std::optional<double> amperageA;
    std::optional<double> voltageV;
    if (conn_ != 0) {
        std::uint32_t currentType = 0;
        std::uint32_t voltageType = 0;
        const auto current = readKeyBytes(kCurrentKey, currentType);
        const auto voltage = readKeyBytes(kVoltageKey, voltageType);
        if (current) amperageA = decodeCurrentA(currentType, *current);
        if (voltage) voltageV = decodeVoltageV(voltageType, *voltage);
    }
    if (!amperageA || !voltageV || !isPlausible(*amperageA, *voltageV, context)) {
        ++failures_;
        return std::nullopt;
    }
    // The sign of the watts comes from the current alone, as the accepted voltage is positive:
    // -1.5 A at 12 V gives -18 W.
    return LiveReading{*amperageA * *voltageV, *voltageV, true};
}
