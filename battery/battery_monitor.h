#pragma once

#include "battery/battery_snapshot.h"
#include "battery/heat_event_log.h"
#include "battery/history_store.h"
#include "battery/live_value.h"
#include "battery/smc_power_reader.h"
#include "battery/timeline_store.h"
#include "platform/date.h"
#include "platform/power_events.h"
#include "platform/scheduler.h"

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppleBatteryHealth;
class Clock;
class Uptime;

// The monitor's and the status item's log ("app.brightwell.menubar").
Q_DECLARE_LOGGING_CATEGORY(lcMenuBar)

// The live model of the machine's internal battery: reads it, publishes the reading only when it
// changed, feeds its records (health history, heat log, charge timeline) and the two live power
// values from every reading, and decides when to
// read: every 30 s while nothing shows the battery closely, every 3 s while the panel is open,
// every 1 s for 15 s after the charger is plugged in or out, and at once when the system signals a
// power-source change or a wake. A read that fails keeps the published reading; a battery that is
// gone withdraws it, as on a machine that never had one. Everything happens on the main thread.
class BatteryMonitor : public QObject {
    Q_OBJECT

public:
    static constexpr double kIdleIntervalSeconds = 30;
    static constexpr double kActiveIntervalSeconds = 3;
    static constexpr double kBurstIntervalSeconds = 1;
    static constexpr double kBurstDurationSeconds = 15;
    // Every battery timer lets the system move a firing by this share of its period.
    static constexpr double kToleranceShare = 0.10;
    // A tick more than this many periods after the last one was held back by the system; shorter
    // timers than the minimum are never judged.
    static constexpr double kLateTickPeriods = 3;
    static constexpr double kLateTickShortestIntervalSeconds = 10;
    static constexpr double kWakeFollowUpSeconds[] = {10, 45};
    static constexpr double kLivePanelIntervalSeconds = 1;
    static constexpr double kLivePanelToleranceSeconds = 0.2;
    static constexpr double kMenuLiveIntervalSeconds = 2;
    static constexpr double kMenuLiveToleranceSeconds = 0.5;

    using Reader = std::function<std::optional<BatterySnapshot>()>;

    // The developer switches of the command line.
    struct Switches {
        bool fakeCharging = false;          // "--qafakecharging"
        std::optional<qint64> fakePercent;  // "--qafakepercent <whole number>"
        bool cyclePercent = false;          // "--qacyclepercent"
        bool noLivePower = false;           // "--nolivepower"
        bool forceRedraw = false;           // "--qaforceredraw"

        static Switches fromArguments(const QStringList& arguments);
        // The process's launch arguments, looked at once.
        static const Switches& process();
    };

    // What a monitor is built on. `standard()` gives the program's; tests hand in fakes. A clock,
    // awake clock or scheduler left empty is the system's.
    struct Dependencies {
        Reader read;  // empty: every read fails
        // Asked after a read failed: whether the battery is gone (its entry removed or marked not
        // present) rather than one read failing. Empty: a failed read never means it is gone.
        std::function<bool()> isBatteryGone;
        const Clock* clock = nullptr;
        const Uptime* uptime = nullptr;  // awake time, for the late-tick rule
        Scheduler* scheduler = nullptr;
        std::unique_ptr<PowerEvents> events;        // none: the timer alone
        AppleBatteryHealth* appleHealth = nullptr;  // none: the reader's own figure stays
        bool hasBattery = false;
        Switches switches;
        // The records it owns and feeds from every reading; any left out is built on its default file.
        std::unique_ptr<HistoryStore> store;
        std::unique_ptr<HeatEventLog> heatLog;
        std::unique_ptr<TimelineStore> timeline;

        static Dependencies standard();
    };

    // Reads once, starts the timer and registers for the system's power events.
    explicit BatteryMonitor(QObject* parent = nullptr);
    explicit BatteryMonitor(Dependencies dependencies, QObject* parent = nullptr);
    ~BatteryMonitor() override;

    // --- Published state ---
    // The last published reading; none until the first successful read.
    const std::optional<BatterySnapshot>& snapshot() const { return snapshot_; }
    HistoryStore& store() { return *store_; }
    HeatEventLog& heatLog() { return *heatLog_; }
    TimelineStore& timeline() { return *timeline_; }
    LiveValue& livePanel() { return *livePanel_; }
    LiveValue& liveMenu() { return *liveMenu_; }
    // Whether the machine has a battery: as it was when the monitor was built, until the battery
    // goes (a read finds it removed; the reading is then withdrawn) or one is read again (where
    // the backend can tell a missing battery).
    bool hasBattery() const { return hasBattery_; }
    std::optional<Date> lastReadAt() const { return lastReadAt_; }
    std::optional<Date> pluggedInSince() const { return pluggedInSince_; }

    // --- Cadence state, for the self-test and diagnostics ---
    bool isFast() const { return fast_; }
    std::optional<Date> burstEndsAt() const { return burstEndsAt_; }
    // The battery timer's period; none while no timer runs.
    std::optional<double> timerIntervalSeconds() const;
    bool hasPowerSourceSignal() const { return powerSourceActive_; }
    // The further change notifications that registered (none after stop()).
    const QStringList& notifications() const { return notifications_; }
    const QList<PowerEvents::Wake>& wakeSignals() const { return wakeSignals_; }
    // Stopped: neither a timer nor the power-source signal.
    bool isStopped() const { return !timer_ && !powerSourceActive_; }
    // Whether a late tick was seen. Linux has no process napping to turn off, so it is only noted.
    bool sawLateTick() const { return napGuard_; }
    bool isLivePanelTimerRunning() const { return liveTimer_ != nullptr; }
    bool isMenuLiveTimerRunning() const { return menuLiveTimer_ != nullptr; }
    // The menu bar's live tick period; none while that tick is off.
    std::optional<double> menuLiveIntervalSeconds() const;
    qint64 qaCycle() const { return qaCycle_; }

    // Run after every successful read, before the reading is published (so `snapshot()` is still
    // the previous one). Set once by the service container.
    std::function<void()> onRefresh;

    // One reading; `reason` names the trigger in the log ("timer", "iops", "wake", "other" …).
    void refresh(const QString& reason);
    // Stops the cadence and shows `snapshot` for good (the render modes).
    void freeze(const BatterySnapshot& snapshot);
    // Ends the timers and the power-source signals; wakes then do nothing.
    void stop();
    // The panel is open (3 s) or closed (30 s); a running burst keeps 1 s until it ends.
    void setFast(bool on);
    // Reads at once and restarts the timer's phase when the last read is more than `maxAgeSeconds` old.
    void refreshIfStale(double maxAgeSeconds);
    // The panel's 1 s live timer: wanted while the panel shows the Mac tab.
    void setLivePanel(bool on);
    // The menu bar's 2 s live timer: wanted while the menu bar shows fast watts.
    void setMenuLive(bool on);

    // --- The rules, on given values ---
    // The live reading of a snapshot: its live watts with its voltage, else voltage × current.
    static std::optional<LiveReading> liveReading(const BatterySnapshot& snapshot);
    // "charging", "plugged in" or "on battery".
    static QString powerStateText(const BatterySnapshot& snapshot);
    // Whether a timer of `intervalSeconds` that fired `gapSeconds` of awake time after the last was held
    // back.
    static bool isLateTick(double gapSeconds, double intervalSeconds);
    static BatterySnapshot applyOverrides(BatterySnapshot snapshot, const Switches& switches, qint64 qaCycle);
    // Whether `fresh` differs from the published reading in anything but its time.
    static bool shouldPublish(const std::optional<BatterySnapshot>& published, const BatterySnapshot& fresh);
    static std::optional<Date> nextPluggedInSince(std::optional<Date> since, bool isPluggedIn,
                                                  bool plugChanged, Date now);
    // The next "--qacyclepercent" value: 50, 57, 64 … 99, 5, 12 …
    static qint64 nextQaCycle(qint64 qaCycle);

Q_SIGNALS:
    // Around each publication of `snapshot()`.
    void snapshotAboutToChange();
    void snapshotChanged();

private:
    void publish(const std::optional<BatterySnapshot>& snapshot);
    void loseBattery(const QString& reason);
    void logChanges(const BatterySnapshot& previous, const BatterySnapshot& fresh,
                    const QString& reason) const;
    void record(const BatterySnapshot& snapshot, const std::optional<LiveReading>& live, Date now);
    void afterRefresh(bool plugChanged);
    void startCadence();
    void schedule(double intervalSeconds);
    void tick(double intervalSeconds);
    void noteLateTick(double gapSeconds, double intervalSeconds);
    void resync(const QString& reason);
    void wakeFollowUp(double delaySeconds);
    bool isBurstRunning() const;
    double restingIntervalSeconds() const;
    void livePanelTick();
    void menuLiveTick();
    void qaCycleTick();

    Reader read_;
    std::function<bool()> isBatteryGone_;
    const Clock& clock_;
    const Uptime& uptime_;
    Scheduler& scheduler_;
    std::unique_ptr<PowerEvents> events_;
    AppleBatteryHealth* appleHealth_;
    Switches switches_;

    std::optional<BatterySnapshot> snapshot_;
    std::unique_ptr<HistoryStore> store_;
    std::unique_ptr<HeatEventLog> heatLog_;
    std::unique_ptr<TimelineStore> timeline_;
    std::unique_ptr<LiveValue> livePanel_;
    std::unique_ptr<LiveValue> liveMenu_;
    // Kept for the controller's live readings; the monitor itself never reads through it.
    SMCPowerReader smcPower_;
    bool qaFlip_ = false;
    bool qaMenuFlip_ = false;
    qint64 qaCycle_;
    std::unique_ptr<Scheduler::Timer> qaCycleTimer_;
    std::unique_ptr<Scheduler::Timer> liveTimer_;
    bool liveOn_ = false;
    std::unique_ptr<Scheduler::Timer> menuLiveTimer_;
    bool hasBattery_;
    // There is no battery now (it went, or there was none at the start); a reading brings it back.
    bool batteryGone_;
    std::unique_ptr<Scheduler::Timer> timer_;
    bool powerSourceActive_ = false;
    QMetaObject::Connection powerSourceConnection_;
    QMetaObject::Connection notificationConnection_;
    bool fast_ = false;
    std::optional<Date> burstEndsAt_;
    std::optional<Date> pluggedInSince_;
    std::optional<Date> lastReadAt_;
    bool lastReadFailed_ = false;
    QStringList notifications_;
    QList<PowerEvents::Wake> wakeSignals_;
    bool napGuard_ = false;
    std::optional<double> tickUptime_;
};
