#pragma once

#include "platform/date.h"

#include <QList>
#include <QString>

#include <optional>

// The energy one application used, in watt-hours.
struct AppDrain {
    QString name;  // "App" when the application has no name
    double wh = 0;

    bool operator==(const AppDrain&) const = default;
};

// One line of the charge timeline.
struct ChargeSample {
    Date t;
    qint64 pct = 0;
    bool plugged = false;
    bool charging = false;
    std::optional<double> watts;  // one decimal; negative while discharging
    // On battery: the applications that used the most energy since the previous sample (at most
    // three, largest first). Absent otherwise, never empty.
    std::optional<QList<AppDrain>> apps;

    bool operator==(const ChargeSample&) const = default;
};
