#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Timers and delayed work on the main loop, behind an interface so that cadence rules can be driven
// by a test's clock instead of by waiting.
class Scheduler {
public:
    // A repeating timer. Destroying it stops it; a firing already queued then does nothing.
    class Timer {
    public:
        virtual ~Timer() = default;
        virtual double intervalSeconds() const = 0;
        virtual double toleranceSeconds() const = 0;
    };

    virtual ~Scheduler() = default;

    // Every `intervalSeconds`, queues `work` to run on the main thread once the firing has returned;
    // nothing runs after `context` is gone or the timer was destroyed. A tolerance of 5 % of the
    // interval or more lets the system coalesce the wake-ups (a coarse timer).
    virtual std::unique_ptr<Timer> repeating(double intervalSeconds, double toleranceSeconds,
                                             QObject* context, std::function<void()> work) = 0;
    // Runs `work` once on the main thread, `delaySeconds` from now, unless `context` is gone by then.
    virtual void after(double delaySeconds, QObject* context, std::function<void()> work) = 0;

    // The process's main-loop scheduler (QTimer).
    static Scheduler& main();

    // The Qt timer type for a tolerance: coarse from 5 % of the interval, precise below.
    static Qt::TimerType timerType(double intervalSeconds, double toleranceSeconds);
};
