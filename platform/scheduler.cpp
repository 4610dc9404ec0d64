/*
 * Runs repeating and delayed work on Qt's event loop. A repeating timer passes each firing on as a
 * queued call to its context object, and two checks guard that path: the context when the timer
 * fires, and the timer's own token when the queued call runs. One-shot work goes straight to
 * QTimer with the context as its guard.
 */
#include "platform/scheduler.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

constexpr double kCoarseToleranceShare = 0.05;
constexpr double kMillisecondsPerSecond = 1000.0;

// Rounds to the nearest millisecond, with a negative time counted as zero: 1.2346 s becomes 1235
// ms and -2 s becomes 0.
int milliseconds(double seconds) {
    return static_cast<int>(std::lround(std::max(0.0, seconds) * kMillisecondsPerSecond));
}

class QtTimer final : public Scheduler::Timer {
public:
    QtTimer(double intervalSeconds, double toleranceSeconds, QObject* context, std::function<void()> work)
        : intervalSeconds_(intervalSeconds), toleranceSeconds_(toleranceSeconds) {
        timer_.setInterval(milliseconds(intervalSeconds));
        timer_.setTimerType(Scheduler::timerType(intervalSeconds, toleranceSeconds));
        // The firing only queues the work, so it runs on a later turn of the loop. The token tells
        // a queued run whether the timer still exists.
        QObject::connect(&timer_, &QTimer::timeout,
                         [context = QPointer<QObject>(context), alive = std::weak_ptr<bool>(alive_), work] {
                             if (!context) return;
                             // Posting to the context itself makes Qt drop the call if the context
                             // is destroyed before its turn comes.
                             QMetaObject::invokeMethod(
                                 context.data(),
                                 [alive, work] {
                                     if (alive.lock()) work();
                                 },
                                 Qt::QueuedConnection);
                         });
        timer_.start();
    }

    double intervalSeconds() const override { return intervalSeconds_; }
    double toleranceSeconds() const override { return toleranceSeconds_; }

private:
    double intervalSeconds_;
    double toleranceSeconds_;
    // Only its lifetime matters, the value is not read. The lambdas hold weak pointers, so this
    // member is the sole owner and the token expires with the timer.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QTimer timer_;
};

class QtScheduler final : public Scheduler {
public:
    std::unique_ptr<Timer> repeating(double intervalSeconds, double toleranceSeconds, QObject* context,
                                     std::function<void()> work) override {
        return std::make_unique<QtTimer>(intervalSeconds, toleranceSeconds, context, std::move(work));
    }

    void after(double delaySeconds, QObject* context, std::function<void()> work) override {
        QTimer::singleShot(milliseconds(delaySeconds), context, std::move(work));
    }
};

}  // namespace

Scheduler& Scheduler::main() {
    // Built on the first call and shared by all later ones.
    static QtScheduler scheduler;
    return scheduler;
}

Qt::TimerType Scheduler::timerType(double intervalSeconds, double toleranceSeconds) {
    // For a 60 s interval the limit is 3 s: a tolerance of 4 s gives a coarse timer, 2 s a precise
    // one. An interval of zero is precise whatever the tolerance.
    if (intervalSeconds > 0 && toleranceSeconds >= kCoarseToleranceShare * intervalSeconds)
        return Qt::CoarseTimer;
    return Qt::PreciseTimer;
}
