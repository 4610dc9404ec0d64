#pragma once

#include "deferred_deletes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

// How long a test waits by default for what the event loop brings: generous for a busy machine
// (a parallel test run), short enough that a broken test fails soon. Waits on a started program
// or a real X server pass their own.
inline constexpr int kWaitMilliseconds = 5000;

// One turn of the event loop as the running program has it: timers, queued calls, bus replies and
// file notices arrive, and so do the deletions deleteLater asked for. Then the thread rests a moment
// so that a wait does not spin a core.
inline void turnEventLoop() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    flushDeferredDeletes();
    QThread::msleep(5);
}

// Turns the event loop until `condition` holds or `milliseconds` pass; answers whether it held, so
// the test asserts on it. The condition is asked once a turn, never again to answer: a passing
// state (a short-lived process, a frame in flight) counts when it was seen.
template <typename Condition>
bool waitFor(Condition&& condition, int milliseconds = kWaitMilliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        if (condition()) return true;
        if (deadline.hasExpired()) return false;
        turnEventLoop();
    }
}

// Turns the event loop for `milliseconds`, letting what is on its way arrive: before a test checks
// that something did not happen.
inline void runEventLoopFor(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    do {
        turnEventLoop();
    } while (!deadline.hasExpired());
}
