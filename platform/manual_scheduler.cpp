/*
 * Simulates timers by moving two manual clocks from one due moment to the next. repeating() and
 * after() add entries to one list, and advance() picks the earliest due entry, moves the clocks
 * there and runs its work. Due times are kept in uptime, so sleep(), which moves only the wall
 * clock, brings nothing closer. Cancelled entries stay in the list until advance() ends, so its
 * readers have to skip them.
 */
#include "platform/manual_scheduler.h"

#include <algorithm>

// Shares its entry with the scheduler's list. Destroying the timer only marks the entry, so work
// may destroy its own timer while it runs.
class ManualScheduler::ManualTimer final : public Scheduler::Timer {
public:
    explicit ManualTimer(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    ~ManualTimer() override { entry_->cancelled = true; }

    double intervalSeconds() const override { return entry_->intervalSeconds; }
    double toleranceSeconds() const override { return entry_->toleranceSeconds; }

private:
    std::shared_ptr<Entry> entry_;
};

ManualScheduler::ManualScheduler(ManualClock& clock, ManualUptime& uptime) : clock_(clock), uptime_(uptime) {}

// The rising order number settles which of two entries due at the same moment runs first.
std::shared_ptr<ManualScheduler::Entry> ManualScheduler::add(Entry entry) {
    entry.order = nextOrder_++;
    auto shared = std::make_shared<Entry>(std::move(entry));
    entries_.push_back(shared);
    return shared;
}

std::unique_ptr<Scheduler::Timer> ManualScheduler::repeating(double intervalSeconds, double toleranceSeconds,
                                                             QObject* context, std::function<void()> work) {
    Entry entry;
    entry.dueUptime = uptime_.seconds() + intervalSeconds;
    entry.intervalSeconds = intervalSeconds;
    entry.toleranceSeconds = toleranceSeconds;
    entry.isRepeating = true;
    entry.context = context;
    entry.work = std::move(work);
    return std::make_unique<ManualTimer>(add(std::move(entry)));
}

void ManualScheduler::after(double delaySeconds, QObject* context, std::function<void()> work) {
    Entry entry;
    entry.dueUptime = uptime_.seconds() + delaySeconds;
    entry.context = context;
    entry.work = std::move(work);
    add(std::move(entry));
}

// Returns the earliest entry due at or before the limit, or null when there is none.
std::shared_ptr<ManualScheduler::Entry> ManualScheduler::nextDue(double limitUptime) const {
    std::shared_ptr<Entry> best;
    for (const auto& entry : entries_) {
        if (entry->cancelled || entry->dueUptime > limitUptime) continue;
        if (!best || entry->dueUptime < best->dueUptime ||
            (entry->dueUptime == best->dueUptime && entry->order < best->order))
            best = entry;
    }
    return best;
}

// An entry that is overdue after stall() gives a negative distance, and the clocks must not run
// backwards.
void ManualScheduler::moveClocks(double seconds) {
    if (seconds <= 0) return;
    clock_.advance(seconds);
    uptime_.advance(seconds);
}

// A timer with an interval of 4 started at 0 fires at 4 and 8 during advance(10) and is next due
// at 12. Each round searches afresh, so work added on the way runs too if it falls due by the
// target. Intervals must be above 0, since the loop ends only when due times pass the target.
void ManualScheduler::advance(double seconds) {
    const double target = uptime_.seconds() + seconds;
    while (const auto entry = nextDue(target)) {
        moveClocks(entry->dueUptime - uptime_.seconds());
        if (entry->isRepeating) {
            // Counts from the present uptime and not from the old due time: a timer due at 4 after
            // stall(9) fires once at 9 and is next due at 13.
            entry->dueUptime = uptime_.seconds() + entry->intervalSeconds;
        } else {
            // Marked before the work runs, so a delayed run cannot be picked twice.
            entry->cancelled = true;
        }
        // The work may add or cancel entries, this one included; it runs from a copy.
        const std::function<void()> work = entry->work;
        // The pointer turns null when the context object is destroyed; the entry is then used up
        // or rescheduled without running its work.
        if (entry->context) work();
    }
    moveClocks(target - uptime_.seconds());
    std::erase_if(entries_, [](const auto& entry) { return entry->cancelled; });
}

void ManualScheduler::sleep(double seconds) {
    clock_.advance(seconds);
}

void ManualScheduler::stall(double seconds) {
    moveClocks(seconds);
}

std::vector<double> ManualScheduler::repeatingIntervals() const {
    std::vector<double> intervals;
    for (const auto& entry : entries_) {
        if (entry->isRepeating && !entry->cancelled) intervals.push_back(entry->intervalSeconds);
    }
    return intervals;
}

// A delay is negative for an overdue run: after(5) followed by stall(8) gives -3.
std::vector<double> ManualScheduler::pendingDelays() const {
    std::vector<double> delays;
    for (const auto& entry : entries_) {
        if (!entry->isRepeating && !entry->cancelled) delays.push_back(entry->dueUptime - uptime_.seconds());
    }
    std::sort(delays.begin(), delays.end());
    return delays;
}
