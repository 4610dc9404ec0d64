#pragma once

#include "platform/date.h"

// The source of "now" for every rule that depends on time, so cadence and debounce rules
// are tested without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;

    // The process-wide wall clock.
    static Clock& system();
};

class SystemClock final : public Clock {
public:
    Date now() const override { return Date::now(); }
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = Date::now()) : now_(start) {}
    Date now() const override { return now_; }
    void set(Date moment) { now_ = moment; }
    void advance(double seconds) { now_ = now_.addingSeconds(seconds); }

private:
    Date now_;
};
