#pragma once

#include "platform/date.h"

#include <QString>

// One battery level of another of the user's devices (AirPods, phone, tablet, watch), as the
// device watch publishes it.
struct DeviceLevel {
    enum class Kind { airPods, iPhone, iPad, watch };

    QString id;
    QString name;
    Kind kind = Kind::iPhone;
    QString symbol;  // the symbol drawn for it
    qint64 percent = 0;
    bool charging = false;
    Date seen;  // when the reading was taken

    bool operator==(const DeviceLevel&) const = default;
};
