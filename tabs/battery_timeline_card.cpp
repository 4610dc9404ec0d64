#include "tabs/battery_timeline_card.h"

QList<QList<ChargeSample>> BatteryTimelineCard::runs(const QList<ChargeSample>& samples) {
    QList<QList<ChargeSample>> result;
    for (const ChargeSample& sample : samples) {
        if (!result.isEmpty() && !result.last().isEmpty() &&
            sample.t.secondsSince(result.last().last().t) <= kBreakAfterSeconds) {
            result.last().append(sample);
            continue;
        }
        result.append({sample});
    }
    return result;
}
