/*
 * Turns one display-awake hold on and off, with an optional timed end. start takes the hold when
 * none is held and, for a duration, schedules a later call to stop; stop drops the hold and the
 * pending end together. Changes to the state are made between willChange and changed.
 */
#include "power/keep_awake.h"

#include "platform/platform.h"

namespace {
constexpr double kSecondsPerMinute = 60;
}

KeepAwake::KeepAwake(QObject* parent)
    : KeepAwake(Platform::displayAwake(), Scheduler::main(), Clock::system(), parent) {}

KeepAwake::KeepAwake(DisplayAwake& display, Scheduler& scheduler, const Clock& clock, QObject* parent)
    : QObject(parent), display_(display), scheduler_(scheduler), clock_(clock) {}

KeepAwake::~KeepAwake() = default;

void KeepAwake::start(qint64 minutes) {
    Q_EMIT willChange();
    // The earlier timed end has to go first, or its delay would cut the new run short.
    offWork_.reset();
    if (!token_) token_ = display_.begin(kReason);
    active_ = true;
    selectedMinutes_ = minutes < 1 ? 0 : minutes;
    if (minutes < 1) {
        endsAt_.reset();
    } else {
        const double seconds = static_cast<double>(minutes) * kSecondsPerMinute;
        endsAt_ = clock_.now().addingSeconds(seconds);
        offWork_ = std::make_unique<QObject>();
        scheduler_.after(seconds, offWork_.get(), [this] { stop(); });
    }
    Q_EMIT changed();
}

void KeepAwake::stop() {
    Q_EMIT willChange();
    offWork_.reset();
    token_.reset();
    active_ = false;
    endsAt_.reset();
    selectedMinutes_ = 0;
    Q_EMIT changed();
}

void KeepAwake::setPreviewState(bool active, qint64 minutes) {
    Q_EMIT willChange();
    active_ = active;
    selectedMinutes_ = minutes;
    endsAt_.reset();
    Q_EMIT changed();
}
