#pragma once

#include "platform/clock.h"
#include "platform/scheduler.h"
#include "platform/uptime.h"

#include <QPointer>

#include <memory>
#include <vector>

// A scheduler that runs nothing until told to move time, for tests of cadence rules. It moves a
// wall clock and an awake clock together, except across a simulated sleep, and runs each firing and
// delayed run at its due moment, in time order (creation order among equals). Timers run on the awake
// clock, as the main loop's timers do.
class ManualScheduler final : public Scheduler {
public:
    ManualScheduler(ManualClock& clock, ManualUptime& uptime);

    std::unique_ptr<Timer> repeating(double intervalSeconds, double toleranceSeconds, QObject* context,
                                     std::function<void()> work) override;
    void after(double delaySeconds, QObject* context, std::function<void()> work) override;

    // Moves both clocks `seconds` forward, running what falls due on the way.
    void advance(double seconds);
    // The machine sleeps: only the wall clock moves.
    void sleep(double seconds);
    // The process is held back: both clocks move and nothing runs; overdue work runs, once, at the next
    // advance (an overdue repeating timer then fires once and counts its next period from there).
    void stall(double seconds);

    // The intervals of the repeating timers that still exist, oldest first.
    std::vector<double> repeatingIntervals() const;
    // Seconds from now to each pending delayed run, soonest first.
    std::vector<double> pendingDelays() const;

private:
    struct Entry {
        double dueUptime = 0;
        double intervalSeconds = 0;  // 0 for a delayed run
        double toleranceSeconds = 0;
        bool isRepeating = false;
        bool cancelled = false;
        quint64 order = 0;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    class ManualTimer;

    std::shared_ptr<Entry> add(Entry entry);
    std::shared_ptr<Entry> nextDue(double limitUptime) const;
    void moveClocks(double seconds);

    ManualClock& clock_;
    ManualUptime& uptime_;
    std::vector<std::shared_ptr<Entry>> entries_;
    quint64 nextOrder_ = 0;
};
