#pragma once

#include "platform/date.h"
#include "platform/defaults.h"
#include "platform/serial_queue.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Clock;

// The system's own battery "Maximum Capacity" figure, read from the system profiler at most every
// six hours and cached in the settings across launches, so the headline health matches the one
// the system shows.
class AppleBatteryHealth : public QObject {
    Q_OBJECT

public:
    static constexpr double kRefreshIntervalSeconds = 21600.0;  // 6 h
    static constexpr double kProfilerTimeLimitSeconds = 10.0;
    static constexpr const char* kPercentKey = "appleMaxCapacityPercent";
    static constexpr const char* kReadAtKey = "appleMaxCapacityReadAt";

    // Runs the profiler and returns its output, or nothing.
    using ProfilerRun = std::function<std::optional<QByteArray>()>;

    // The process's instance on the standard settings, made at first use and never freed.
    static AppleBatteryHealth& shared();

    // An instance on its own settings store, clock and profiler (tests build these).
    AppleBatteryHealth(Defaults defaults, const Clock& clock, ProfilerRun profiler);

    // Starts a profiler read on the worker when none runs and the last one is six hours old (or
    // there was none). The result is applied on the main thread.
    void refreshIfDue(Date now);

    std::optional<qint64> maximumCapacityPercent() const { return maximumCapacityPercent_; }
    std::optional<Date> readAt() const { return readAt_; }
    bool inFlight() const { return inFlight_; }

    // Called on the main thread when the figure changed.
    std::function<void()> onUpdate;

    // Whether a read is due at `now` after the last one at `readAt`; a read stamped in the future
    // (the clock was set back) is not due.
    static bool isDue(std::optional<Date> readAt, Date now);

    // The first battery maximum-capacity text of the profiler's JSON that reads as 1-100.
    static std::optional<qint64> parseMaximumCapacity(const QByteArray& output);

    // Runs "/usr/sbin/system_profiler SPPowerDataType -json" with the 10 s limit.
    static std::optional<QByteArray> runProfiler();

private:
    void apply(std::optional<qint64> figure);

    Defaults defaults_;
    const Clock& clock_;
    ProfilerRun profiler_;
    SerialQueue queue_{"app.brightwell.applehealth"};
    std::optional<qint64> maximumCapacityPercent_;
    std::optional<Date> readAt_;
    bool inFlight_ = false;
};

// The number written with the digits of `text` (any script; every other character is skipped),
// when there are one to three of them and it lies within `minimum`-`maximum`. Lenient by design:
// "98 %", "% 98" and "٩٨٪" all read 98.
std::optional<qint64> percentFromDigits(const QString& text, qint64 minimum, qint64 maximum);
