#pragma once

#include "platform/date.h"

#include <QString>

#include <optional>

// Asks running applications to quit the polite way, as their own Quit command does: the
// application decides whether and when it ends, so unsaved work stays safe. Never a signal.
// Main thread.
class ApplicationQuitter {
public:
    virtual ~ApplicationQuitter() = default;
    // Whether `pid` still runs the application that started at `launched` (a pid the system has
    // since given to another process does not count); with no launch time, whether the pid runs.
    virtual bool isRunning(qint32 pid, const std::optional<Date>& launched) = 0;
    // Asks the application at `pid`, started at `launched`, to quit; false when nothing was sent:
    // the pid is no longer that application (or its launch time is unknown), or the application
    // offers no way to be asked.
    virtual bool requestQuit(qint32 pid, const std::optional<Date>& launched, const QString& name) = 0;
};
