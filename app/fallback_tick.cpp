/*
 * Keeps a repeating timer while the supplied check finds no reading; follow() starts or drops it,
 * and each tick checks again before working.
 */
#include "app/fallback_tick.h"

FallbackTick::FallbackTick(Scheduler& scheduler, std::function<bool()> hasReading, std::function<void()> work,
                           QObject* parent)
    : QObject(parent), scheduler_(scheduler), hasReading_(std::move(hasReading)), work_(std::move(work)) {}

void FallbackTick::follow() {
    if (hasReading_()) {
        timer_.reset();
        return;
    }
    // Keeps the running timer, so repeated calls do not restart its interval.
    if (timer_) return;
    timer_ = scheduler_.repeating(kIntervalSeconds, kToleranceSeconds, this, [this] {
        // A reading that came between two changes' reports still ends the fallback.
        if (hasReading_()) {
            timer_.reset();
            return;
        }
        work_();
    });
}
