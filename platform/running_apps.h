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
};
