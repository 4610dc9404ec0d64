#include "devices/widget_feed.h"

#include "battery/battery_monitor.h"

namespace {

// One value of every device, in list order.
template <typename Value>
QList<Value> perDevice(const WidgetSnapshot& snapshot, Value (*valueOf)(const WidgetSnapshot::Device&)) {
    QList<Value> values;
    for (const WidgetSnapshot::Device& device : snapshot.devices) values.append(valueOf(device));
    return values;
}

QString idOf(const WidgetSnapshot::Device& device) {
    return device.id;
}

bool chargingOf(const WidgetSnapshot::Device& device) {
    return device.charging;
}

qint64 percentStepOf(const WidgetSnapshot::Device& device) {
    return device.percent / WidgetFeed::kPercentStep;
}

}  // namespace

WidgetFeed::Change WidgetFeed::classifyChange(const std::optional<WidgetSnapshot>& previous,
                                              const WidgetSnapshot& next) {
    if (!previous) return Change::structure;
    const auto& before = previous->mac;
    const auto& after = next.mac;
    if (before.has_value() != after.has_value()) return Change::structure;
    if (before && (before->charging != after->charging || before->plugged != after->plugged)) {
        return Change::structure;
    }
    if (perDevice(*previous, idOf) != perDevice(next, idOf)) return Change::structure;
    if (perDevice(*previous, chargingOf) != perDevice(next, chargingOf)) return Change::structure;

    if (before && before->percent / kPercentStep != after->percent / kPercentStep) return Change::level;
    if (before && before->healthPercent != after->healthPercent) return Change::level;
    if (perDevice(*previous, percentStepOf) != perDevice(next, percentStepOf)) return Change::level;
    // Equal ids in equal order: the lists have one length.
    for (qsizetype index = 0; index < next.devices.size(); ++index) {
        if (next.devices[index].seen.secondsSince(previous->devices[index].seen) >= kSeenStepSeconds) {
            return Change::level;
        }
    }
    return Change::none;
}

WidgetFeed& WidgetFeed::shared() {
    static WidgetFeed* feed = new WidgetFeed;
    return *feed;
}

void WidgetFeed::start(BatteryMonitor* monitor) {
    if (started_) return;
    started_ = true;
    monitor_ = monitor;
}

// No widget is placed on this platform yet, so no configuration read or reload is ever due.
void WidgetFeed::tick(Date) {}
