#pragma once

#include "battery/battery_monitor.h"
#include "platform/manual_scheduler.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>
#include <optional>

// Monitors whose every reading is a fixed one (or none), on a manual clock at 2025-03-01 09:30 UTC,
// with their stores in a scratch folder of their own.
struct FixedReadingMonitors {
    ManualClock clock{Date::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc()))};
    ManualUptime uptime;
    ManualScheduler scheduler{clock, uptime};
    QTemporaryDir folder;
    std::unique_ptr<BatteryMonitor> current;

    // A new monitor reading `reading`; the one made before goes.
    BatteryMonitor& make(std::optional<BatterySnapshot> reading) {
        BatteryMonitor::Dependencies made = dependencies([reading] { return reading; });
        made.hasBattery = reading.has_value();
        current = std::make_unique<BatteryMonitor>(std::move(made));
        return *current;
    }

    // What a monitor reading with `read` is built on: this clock, scheduler and folder.
    BatteryMonitor::Dependencies dependencies(BatteryMonitor::Reader read) {
        BatteryMonitor::Dependencies made;
        made.read = std::move(read);
        made.clock = &clock;
        made.uptime = &uptime;
        made.scheduler = &scheduler;
        made.store = std::make_unique<HistoryStore>(folder.filePath("history.json"));
        made.heatLog = std::make_unique<HeatEventLog>(folder.filePath("heatlog.json"));
        made.timeline = std::make_unique<TimelineStore>(folder.filePath("timeline.jsonl"));
        return made;
    }
};
