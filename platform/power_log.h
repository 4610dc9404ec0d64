#pragma once

#include "platform/date.h"

#include <QByteArray>

#include <optional>

// The system's record of what went on around its sleeps, as lines of the power-management log:
// a time stamp ("2026-07-03 06:00:00 +0200"), the event name padded to 20 characters, a tab and the
// message ("PID 500(Google Chrome) Released NoIdleSleepAssertion "Video Wake Lock" 03:05:00",
// "DarkWake from …"). One process-wide instance (`Platform::powerLog()`); safe to call from any thread.
class PowerLog {
public:
    // The longest a read may take.
    static constexpr double kTimeLimitSeconds = 20;

    virtual ~PowerLog() = default;

    // The log as UTF-8 text, covering at least the moments from `from` to `to` (it may hold more),
    // or nothing when there is nothing to read. Blocks the calling thread.
    virtual std::optional<QByteArray> read(Date from, Date to) = 0;
    // The process id under which the log names this program's own assertions (its keep-awake
    // locks); none when it names none. Any process may call itself by the program's name: the id,
    // not the name, tells the program's own.
    virtual std::optional<qint64> ownProcessId() const = 0;
};
