#pragma once

#include "battery/live_reading.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

class SmcClient;

// The battery's live current and voltage straight from the system management controller, with the
// rules that decide whether such a reading can be believed. The controller's battery current key
// "B0AC" is a signed 16-bit count of mA (negative while the battery drains) and its voltage key
// "B0AV" an unsigned 16-bit count of mV, both in host byte order as the controller client hands
// them over.
class SMCPowerReader {
public:
    static constexpr const char* kCurrentKey = "B0AC";
    static constexpr const char* kVoltageKey = "B0AV";

    // A notebook pack holds two to five cells: nothing outside this range is a real pack voltage.
    static constexpr double kLowestPackVoltageV = 5.0;
    static constexpr double kHighestPackVoltageV = 21.0;
    // No notebook battery carries more than this, charging or draining.
    static constexpr double kHighestCurrentA = 15.0;
    // The controller and the gauge sample at different moments; beyond this they disagree.
    static constexpr double kRegistryAgreementV = 0.5;
    // Currents within this of zero count as neither charging nor draining.
    static constexpr double kIdleCurrentA = 0.05;

    // What the battery controller's registry says at the same time.
    struct Context {
        bool isPluggedIn = false;
        bool isCharging = false;
        std::optional<double> registryVoltageV;
    };

    // Opens its connection on the platform's controller on first use, or on `client`.
    SMCPowerReader();
    explicit SMCPowerReader(SmcClient& client);
    ~SMCPowerReader();  // closes the connection when one is open
    SMCPowerReader(const SMCPowerReader&) = delete;
    SMCPowerReader& operator=(const SMCPowerReader&) = delete;

    std::uint32_t conn() const { return conn_; }
    int failures() const { return failures_; }

    // One plausible reading (fromSMC), or nothing; every reading refused or unreadable counts a failure.
    std::optional<LiveReading> read(const Context& context);

    // The current key's data as a signed number ("si8 ", "si16", "si32"), in A.
    static std::optional<double> decodeCurrentA(std::uint32_t dataType, const QByteArray& bytes);
    // The voltage key's data as an unsigned number ("ui8 ", "ui16", "ui32"), in V.
    static std::optional<double> decodeVoltageV(std::uint32_t dataType, const QByteArray& bytes);
    // Whether a reading agrees with what the registry says and with what a notebook battery can do.
    static bool isPlausible(double amperageA, double voltageV, const Context& context);

private:
    std::optional<QByteArray> readKeyBytes(const char* key, std::uint32_t& dataType);

    SmcClient& client_;
    std::uint32_t conn_ = 0;
    int failures_ = 0;
};
