#pragma once

#include "battery/charge_sample.h"

#include <QList>

// The History tab's charge timeline card.
class BatteryTimelineCard {
public:
    // A gap longer than this breaks the charge line (the machine slept or was off).
    static constexpr double kBreakAfterSeconds = 900.0;

    // The samples cut into runs drawn as separate lines: a sample joins the current run when it
    // lies at most 900 s after the run's last sample (earlier ones included), else starts a new one.
    static QList<QList<ChargeSample>> runs(const QList<ChargeSample>& samples);
};
