#pragma once

#include <QByteArray>

#include <optional>

// The processes that draw the most power right now, as the text a process-list tool prints: a
// header line holding "PID" and "POWER", then a line per process with its process id and its power
// (a relative figure without unit), busiest first. It samples for about a second, so it is called on
// a worker queue; safe to call from any thread.
class ProcessPower {
public:
    // The longest a measurement may take.
    static constexpr double kTimeLimitSeconds = 8;

    virtual ~ProcessPower() = default;
    // Nothing when the list cannot be had within `timeLimitSeconds`.
    virtual std::optional<QByteArray> processList(double timeLimitSeconds) = 0;
};
