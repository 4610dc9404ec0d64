#pragma once

#include "platform/scheduler.h"

#include <QObject>

#include <functional>
#include <memory>

// The device watch and the widget feed ride on the battery readings, which a machine without a
// battery never has: there, levels would never age out, AirPods windows, background reads and
// pending widget redraws would never come. This runs the same work every 30 s while no reading
// exists, and not at all once one does.
class FallbackTick : public QObject {
    Q_OBJECT

public:
    static constexpr double kIntervalSeconds = 30;
    static constexpr double kToleranceSeconds = 3;

    // `hasReading` tells whether the battery has been read; `work` is the readings' own work.
    FallbackTick(Scheduler& scheduler, std::function<bool()> hasReading, std::function<void()> work,
                 QObject* parent = nullptr);

    // Looks again whether a reading exists: starts the timer without one, ends it with one. Run
    // at the start and at every change of the reading.
    void follow();
    bool isRunning() const { return timer_ != nullptr; }

private:
    Scheduler& scheduler_;
    std::function<bool()> hasReading_;
    std::function<void()> work_;
    std::unique_ptr<Scheduler::Timer> timer_;
};
