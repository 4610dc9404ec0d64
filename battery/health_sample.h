#pragma once

#include "platform/date.h"

#include <QtGlobal>

// One day's record of the battery's health.
struct HealthSample {
    Date date;
    qint64 healthPercent = 0;
    qint64 cycleCount = 0;
    qint64 maxCapacitymAh = 0;

    bool operator==(const HealthSample&) const = default;
};
