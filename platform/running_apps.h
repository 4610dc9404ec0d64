#pragma once

#include "platform/date.h"

#include <QList>
#include <QString>

#include <optional>

// One running application of the user's desktop session.
struct RunningApp {
    qint32 pid = 0;  // its main process
    QString name;    // display name; may be empty when nothing names it
    std::optional<Date> launched;
    // Energy the application has used since it was first seen running, in Wh; nothing when it
    // cannot be measured.
    std::optional<double> energyWh;
    // The icon theme's name of its icon, or an absolute path to a picture; empty without one.
    QString iconName;
    // It is the desktop's default application for folders (its file manager).
    bool isFileManager = false;

    bool operator==(const RunningApp&) const = default;
};

// The user's running applications with their cumulative energy.
class RunningApps {
public:
    virtual ~RunningApps() = default;
    // The applications now, in a stable order. Where the system has no energy counter of its own,
    // the energy of the time since the previous call is estimated from `batteryDischargeW` (the
    // battery's discharge power, positive; nothing when unknown or not on battery). Called from one
    // thread (the main thread): backends may keep the previous sample.
    virtual QList<RunningApp> sample(std::optional<double> batteryDischargeW) = 0;
    // One process as an application record (its name, launch and energy so far), whether or not it
    // is an application; nothing when it does not run or cannot be looked at. Main thread, like
    // `sample`.
    virtual std::optional<RunningApp> process(qint32) { return std::nullopt; }
    // Whether the energy figures are estimates of the backend's own rather than the system's
    // per-process counters (then they count from when the program first saw each application).
    virtual bool energyIsEstimated() const { return false; }
};
