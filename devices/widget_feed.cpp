#include "devices/widget_feed.h"

#include "battery/battery_monitor.h"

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
