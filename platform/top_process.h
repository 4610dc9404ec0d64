#pragma once

#include <QString>

#include <optional>

// The process using the most processor time right now (not over its lifetime). Blocks for a short
// sampling moment, so it is called on a worker queue; safe to call from any thread.
class TopProcess {
public:
    virtual ~TopProcess() = default;
    // The busiest process's name or executable path; nothing when it cannot be told.
    virtual std::optional<QString> busiestProcess() = 0;
};
