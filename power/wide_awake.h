#pragma once

#include "platform/defaults.h"

#include <QObject>

#include <functional>

// Keeps the machine awake with the lid closed. Its sessions, sleep control and safety checks come
// with the lid-closed work; for now no session can start, so it is always inactive.
class WideAwake : public QObject {
    Q_OBJECT

public:
    explicit WideAwake(Defaults defaults = Defaults::standard(), QObject* parent = nullptr);

    // Whether a lid-closed session runs.
    bool active() const { return active_; }
    const Defaults& defaults() const { return defaults_; }

    // Puts the display to sleep; by default off the main thread.
    std::function<void()> dimDisplay;

    // The default display sleep: asks the X server to turn the display off, on a worker.
    static void sleepDisplay();

Q_SIGNALS:
    void willChange();
    void changed();

private:
    Defaults defaults_;
    bool active_ = false;
};
