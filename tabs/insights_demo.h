#pragma once

#include "battery/battery_snapshot.h"
#include "battery/health_sample.h"
#include "platform/date.h"

#include <QList>
#include <QString>

#include <optional>

// The worn battery the Insights render draws when asked for its "worn" variants: a daily health
// history that declines from 87.5 % to 83.5 % with a small wave over 103 days, then drops to 79 %
// on the last day ("worn") or drops and holds there for a week ("wornheld"), and the reading of a
// battery at that wear.
namespace InsightsDemo {

// Nothing unless `variant` begins with "worn"; else the history, oldest first, the last sample
// dated `now`.
std::optional<QList<HealthSample>> wornHistory(const std::optional<QString>& variant, Date now);
// The worn battery's reading at `now`: 64 % on battery, 673 cycles, 4187 of 5300 mAh.
BatterySnapshot wornSnapshot(Date now);

}  // namespace InsightsDemo
