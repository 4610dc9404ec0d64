#pragma once

#include "battery/apple_battery_health.h"
#include "battery/battery_monitor.h"
#include "battery/energy_log.h"
#include "platform/clock.h"
#include "platform/manual_scheduler.h"
#include "platform/running_apps.h"
#include "platform/uptime.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

// Power events a test fires by hand.
class FakePowerEvents final : public PowerEvents {
public:
    bool hasPowerSource = true;
    QStringList notificationNames{"fake"};
    QList<Wake> wakes{Wake::systemResumed, Wake::screenWoke, Wake::sessionActivated};

    bool startPowerSource() override { return hasPowerSource; }
    QStringList startNotifications() override { return notificationNames; }
    QList<Wake> startWakeSignals() override { return wakes; }

    void firePowerSource() { Q_EMIT powerSourceChanged(); }
    void fireNotification() { Q_EMIT notified("fake"); }
    void fireWake(Wake wake) { Q_EMIT woke(wake); }
};

// Collects the lines of the monitor's log while it exists.
class MenuBarLog {
public:
    MenuBarLog() { previous_ = qInstallMessageHandler(&MenuBarLog::handle); }
    ~MenuBarLog() {
        qInstallMessageHandler(previous_);
        lines().clear();
    }
    MenuBarLog(const MenuBarLog&) = delete;
    MenuBarLog& operator=(const MenuBarLog&) = delete;

    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }
    // The reason of the last "… via <reason>" line.
    static QString lastReason() {
        for (auto line = lines().crbegin(); line != lines().crend(); ++line) {
            const qsizetype at = line->lastIndexOf(" via ");
            if (at >= 0) return line->mid(at + 5);
        }
        return {};
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (context.category && QByteArray(context.category) == "app.brightwell.menubar")
            lines().append(message);
    }

    QtMessageHandler previous_ = nullptr;
};

// No applications, so the timeline's samples carry none.
class NoRunningApps final : public RunningApps {
public:
    QList<RunningApp> sample(std::optional<double>) override { return {}; }
};

// A battery reading with a live power of 12 V × -1 A.
inline BatterySnapshot testReading(qint64 percent, bool pluggedIn = false, bool charging = false) {
    BatterySnapshot snapshot;
    snapshot.percent = percent;
    snapshot.isPluggedIn = pluggedIn;
    snapshot.isCharging = charging;
    snapshot.designCapacitymAh = 5000;
    snapshot.currentMaxCapacitymAh = 4500;
    snapshot.nominalCapacitymAh = 4550;
    snapshot.currentChargemAh = 2800;
    snapshot.cycleCount = 120;
    snapshot.voltageV = 12.0;
    snapshot.amperageA = charging ? 1.5 : -1.0;
    return snapshot;
}

inline void processQueuedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A monitor on a fake clock, a manual scheduler, a scripted reader, fake power events and records in
// a scratch folder.
class MonitorHarness {
public:
    static constexpr double kStartUptime = 5000;

    ManualClock clock{Date{780000000.0}};
    ManualUptime uptime{kStartUptime};
    ManualScheduler scheduler{clock, uptime};
    // What the next read gives (stamped with the clock's time); none fails the read.
    std::optional<BatterySnapshot> next = testReading(62);
    // Set before build() to read something else than `next`, and to tell a battery that is gone.
    std::function<std::optional<BatterySnapshot>()> reader;
    std::function<bool()> isBatteryGone;
    int reads = 0;
    // The order in which a reading's work happened, as far as it shows.
    QStringList calls;
    QTemporaryDir folder;
    NoRunningApps apps;
    FakePowerEvents* events = nullptr;
    AppleBatteryHealth* appleHealth = nullptr;  // set before build() to consult one
    std::unique_ptr<BatteryMonitor> monitor;

    BatteryMonitor& build(
        BatteryMonitor::Switches switches = {}, bool hasBattery = true,
        std::unique_ptr<FakePowerEvents> powerEvents = std::make_unique<FakePowerEvents>()) {
        BatteryMonitor::Dependencies dependencies;
        dependencies.read = [this]() -> std::optional<BatterySnapshot> {
            ++reads;
            calls << "read";
            if (reader) return reader();
            if (!next) return std::nullopt;
            BatterySnapshot snapshot = *next;
            snapshot.timestamp = clock.now();
            return snapshot;
        };
        dependencies.isBatteryGone = isBatteryGone;
        dependencies.clock = &clock;
        dependencies.uptime = &uptime;
        dependencies.scheduler = &scheduler;
        events = powerEvents.get();
        dependencies.events = std::move(powerEvents);
        dependencies.hasBattery = hasBattery;
        dependencies.switches = switches;
        dependencies.appleHealth = appleHealth;
        const QDir records(folder.path());
        dependencies.store =
            std::make_unique<HistoryStore>(records.filePath("history.json"), QTimeZone::utc(), clock);
        dependencies.heatLog = std::make_unique<HeatEventLog>(
            records.filePath("heatlog.json"), [] { return std::optional<QString>(); }, clock);
        dependencies.timeline =
            std::make_unique<TimelineStore>(records.filePath("timeline.jsonl"), clock, apps);
        monitor = std::make_unique<BatteryMonitor>(std::move(dependencies));
        QObject::connect(&monitor->store(), &HistoryStore::samplesChanged, [this] { calls << "history"; });
        QObject::connect(&monitor->heatLog(), &HeatEventLog::eventsChanged, [this] { calls << "heat"; });
        QObject::connect(&monitor->timeline(), &TimelineStore::samplesChanged,
                         [this] { calls << "timeline"; });
        QObject::connect(monitor.get(), &BatteryMonitor::snapshotChanged, [this] { calls << "publish"; });
        QObject::connect(&monitor->livePanel(), &LiveValue::readingChanged, [this] { calls << "livePanel"; });
        QObject::connect(&monitor->liveMenu(), &LiveValue::readingChanged, [this] { calls << "liveMenu"; });
        calls.clear();
        return *monitor;
    }

    // Reads done while `seconds` pass.
    int readsDuring(double seconds) {
        const int before = reads;
        scheduler.advance(seconds);
        return reads - before;
    }
};
