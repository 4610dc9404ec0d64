#pragma once

// Seconds of time the machine has spent awake, from an arbitrary start. Unlike the wall clock it
// stands still while the machine is suspended, so a timer that fired late because of a suspend can
// be told apart from one the system held back while the machine was running.
class Uptime {
public:
    virtual ~Uptime() = default;
    virtual double seconds() const = 0;

    // The process-wide awake clock (CLOCK_MONOTONIC, which Linux stops during suspend).
    static Uptime& system();
};

class SystemUptime final : public Uptime {
public:
    double seconds() const override;
};

// An awake clock that moves only when told to.
class ManualUptime final : public Uptime {
public:
    explicit ManualUptime(double start = 0) : seconds_(start) {}
    double seconds() const override { return seconds_; }
    void advance(double seconds) { seconds_ += seconds; }

private:
    double seconds_;
};
