#pragma once

#include "platform/clock.h"
#include "platform/date.h"
#include "platform/defaults.h"
#include "platform/scheduler.h"
#include "platform/serial_queue.h"
#include "power/sleep_control.h"
#include "settings/smart_alert.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Keeps the machine awake with its lid closed. While a session runs, lid-closed sleep is held off
// through a `SleepControl`; a check every 30 s ends the session when the battery gets too warm or too
// low, an optional off timer ends it after the chosen minutes, and closing the lid puts the display
// to sleep. The settings live in the given store, written the moment they are set; the armed flag
// there says a session may have left sleep disabled, and a launch that finds it set tries to
// switch sleep back on (off the main thread).
class WideAwake : public QObject {
    Q_OBJECT

public:
    enum class Mode { automatic, interactive };
    enum class EndReason { user, timer, thermal, battery, failed, backupDone };
    // What a reported backup state did.
    enum class BackupOutcome { nothing, startAttempted, ended };

    // One ended session, kept in memory only.
    struct Session {
        Date startedAt;  // the start, or the last restart with a new duration
        Date endedAt;
        qint64 startPercent = 0;            // 0 when no reading was available
        qint64 endPercent = 0;              // the start charge when no reading was available
        std::optional<double> peakTempC;    // none when no reading had a temperature
        EndReason reason = EndReason::user;

        bool operator==(const Session&) const = default;

        // Its keyed form ("peakTempC" left out when absent; dates as seconds since 2001).
        QJsonObject json() const;
        // Nothing when a key is missing or of the wrong kind, or the reason is unknown.
        static std::optional<Session> fromJson(const QJsonObject& object);
    };

    // One battery reading for the safety rules.
    struct Reading {
        std::optional<double> temperatureC;
        qint64 percent = 0;
    };

    using ControlProvider = std::function<std::shared_ptr<SleepControl>(Mode)>;
    using SnapshotReader = std::function<std::optional<Reading>()>;

    static constexpr const char* kModeKey = "wideAwakeMode";
    static constexpr const char* kThermalKey = "wideAwakeThermalC";
    static constexpr const char* kFloorKey = "wideAwakeFloor";
    static constexpr const char* kDuringBackupKey = "wideAwakeDuringBackup";
    static constexpr const char* kConfiguredKey = "wideAwakeConfigured";
    static constexpr const char* kArmedKey = "wideAwakeArmed";
    static constexpr qint64 kDefaultThermalCutoffC = 45;
    static constexpr qint64 kDefaultBatteryFloor = 15;
    static constexpr double kSafetyIntervalSeconds = 30;
    static constexpr const char* kRecoveryQueueLabel = "app.brightwell.wideawake";

    // Without a provider: automatic mode takes the sleep lock without asking, interactive may ask.
    // Without a reader: one battery reading per call.
    explicit WideAwake(Defaults defaults = Defaults::standard(), ControlProvider controlProvider = {},
                       SnapshotReader snapshot = {}, Scheduler& scheduler = Scheduler::main(),
                       const Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~WideAwake() override;

    // Published state.
    bool active() const { return active_; }
    std::optional<Date> endsAt() const { return endsAt_; }
    qint64 selectedMinutes() const { return selectedMinutes_; }
    const std::optional<Session>& lastSession() const { return lastSession_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    Mode mode() const { return mode_; }
    qint64 thermalCutoffC() const { return thermalCutoffC_; }
    qint64 batteryFloor() const { return batteryFloor_; }
    bool duringBackup() const { return duringBackup_; }
    bool startedByBackup() const { return startedByBackup_; }
    bool backupRunning() const { return backupRunning_; }
    bool userStoppedThisBackup() const { return userStoppedThisBackup_; }
    // The control in use; views word the safety note by its `clearsUnattended`.
    const std::shared_ptr<SleepControl>& control() const { return control_; }
    const Defaults& defaults() const { return defaults_; }

    // Settings; each is stored at once. A new mode replaces the control only while idle.
    void setMode(Mode mode);
    void setThermalCutoffC(qint64 celsius);
    void setBatteryFloor(qint64 percent);
    void setDuringBackup(bool on);

    // Receives the end report of a session ended by the timer, heat or the battery. The service
    // container points it at the alert presenter; without it the report goes nowhere.
    std::function<void(const SmartAlert&)> emit;
    // Puts the display to sleep; by default the platform's display sleep, without waiting.
    std::function<void()> dimDisplay;
    // Whether the lock can be taken with no one asked: what automatic mode needs set up.
    std::function<bool()> canTakeUnattended;

    // Whether the mode must be set up before a start.
    bool needsSetup() const;
    // The setup for a mode; false with `lastError` set when it was declined.
    bool configure(Mode mode);
    // Disables sleep for `minutes` (below 1: until stopped); true when sleep is now disabled. A start
    // during a session restarts its record and both timers.
    bool start(qint64 minutes);
    // Ends the session (or clears a leaked armed flag) and switches sleep back on.
    void stop(EndReason reason);
    // The safety rules on one reading: the reason it stopped the session for, or nothing.
    std::optional<EndReason> checkSafety();
    // A backup seen running or not. A running one starts an untimed session when following backups
    // is on, `eligible` (no one needs to be present), no session runs, the battery is safe to start
    // on and the user has not stopped a session during this backup; the start is attempted whether
    // or not it succeeds. A backup no longer running ends the session it started, no other, and
    // forgets the user's stop.
    BackupOutcome backupStateChanged(bool running, bool eligible);
    // Whether a reading keeps a backup from starting a session: none at all, a charge at or below
    // the floor, or a temperature at or above the cutoff (a reading without one counts as 0 °C).
    static bool backupStartBlocked(const std::optional<Reading>& reading, qint64 batteryFloor,
                                   qint64 thermalCutoffC);
    // For the render modes: shows a session without touching sleep, the timers or the flag.
    void setPreviewState(bool active, qint64 minutes);
    // The lid rule: a lid that closes during a session puts the display to sleep, once per closing.
    void handleLidChange(bool closed);
    // The application is quitting: a running session switches sleep back on, recording nothing.
    void applicationWillTerminate();

    // The launch recovery of a leaked armed flag with a control and a store, synchronously: a control
    // that reads sleep as enabled, or that switches it back on unattended, clears the flag.
    static void recoverArmedFlag(SleepControl& control, Defaults& defaults);
    // Whether the recovery clears the flag; asks the control, never touches the store.
    static bool recoveryClearsFlag(SleepControl& control);
    // Waits for the recovery started at construction, and applies its result now.
    void waitForLaunchRecovery();

    // The end report card of a session; the temperature in the user's unit, or as asked.
    static SmartAlert report(const Session& session);
    static SmartAlert report(const Session& session, bool fahrenheit);

    static QString modeName(Mode mode);
    static QString reasonName(EndReason reason);
    static std::optional<EndReason> reasonNamed(const QString& name);

Q_SIGNALS:
    // Before any published value changes, and after.
    void willChange();
    void changed();

private:
    struct Live {
        Date start;
        qint64 startPercent = 0;
        std::optional<double> peakTempC;
    };

    void setLastError(std::optional<QString> error);
    void setBackupState(bool running, bool userStopped, bool startedByBackup);
    void scheduleOffTimer(qint64 minutes);
    void finishLaunchRecovery(bool clears);

    Defaults defaults_;
    ControlProvider controlProvider_;
    SnapshotReader snapshot_;
    Scheduler& scheduler_;
    const Clock& clock_;

    bool active_ = false;
    std::optional<Date> endsAt_;
    qint64 selectedMinutes_ = 0;
    std::optional<Session> lastSession_;
    std::optional<QString> lastError_;
    Mode mode_ = Mode::automatic;
    qint64 thermalCutoffC_ = kDefaultThermalCutoffC;
    qint64 batteryFloor_ = kDefaultBatteryFloor;
    bool duringBackup_ = false;
    bool startedByBackup_ = false;
    bool backupRunning_ = false;
    bool userStoppedThisBackup_ = false;
    std::shared_ptr<SleepControl> control_;

    std::unique_ptr<Scheduler::Timer> safetyTimer_;
    std::unique_ptr<QObject> offWork_;  // the pending timed end; destroying it cancels it
    std::optional<Live> live_;
    bool startedSinceLaunch_ = false;
    std::unique_ptr<SerialQueue> recoveryQueue_;
};
