/*
 * Keeps the machine awake for a session by disabling sleep through a `SleepControl`, and gives
 * sleep back when the user, the timer, a safety limit or the end of a backup stops it. `start`
 * takes the lock, sets the stored armed flag and starts the timers; `stop` undoes these and builds
 * the session record and, for some reasons, a report card. The armed flag outlives the process: if
 * it is still set at launch, a background queue tries to switch sleep back on. `start` waits for
 * that queue, so the two don't work the control at once. State changes are announced with
 * `willChange` before and `changed` after.
 */
#include "power/wide_awake.h"

#include "battery/battery_reader.h"
#include "battery/formatting.h"
#include "platform/display_awake.h"
#include "platform/localization.h"
#include "platform/platform.h"
#include "platform/sleep_lock.h"

#include <QCoreApplication>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSecondsPerMinute = 60;
// The stored words for the mode. Loading compares against `kInteractive` alone, so a missing or
// unknown text becomes automatic.
constexpr const char* kAutomatic = "automatic";
constexpr const char* kInteractive = "interactive";

std::shared_ptr<SleepControl> platformControl(WideAwake::Mode mode) {
    if (mode == WideAwake::Mode::interactive) return std::make_shared<InteractiveSleepControl>();
    return std::make_shared<AuthorizedSleepControl>();
}

// Without a snapshot there is no reading at all; with one, the temperature may still be missing,
// and callers handle the two cases separately.
std::optional<WideAwake::Reading> readBattery() {
    const auto snapshot = BatteryReader::read();
    if (!snapshot) return std::nullopt;
    return WideAwake::Reading{snapshot->temperatureC, snapshot->percent};
}

struct ReasonName {
    WideAwake::EndReason reason;
    const char* name;
};
// Read in both directions, by `reasonName` and `reasonNamed`. A reason without a row would be
// written as an empty name, which `Session::fromJson` then refuses.
constexpr ReasonName kReasonNames[] = {
    {WideAwake::EndReason::user, "user"},         {WideAwake::EndReason::timer, "timer"},
    {WideAwake::EndReason::thermal, "thermal"},   {WideAwake::EndReason::battery, "battery"},
    {WideAwake::EndReason::failed, "failed"},     {WideAwake::EndReason::backupDone, "backupDone"},
};

// The endings the user did not ask for directly. A user stop, a failure and a finished backup
// raise no card.
bool endsWithReport(WideAwake::EndReason reason) {
    return reason == WideAwake::EndReason::timer || reason == WideAwake::EndReason::thermal ||
           reason == WideAwake::EndReason::battery;
}

// A whole JSON number as an integer; nothing for anything else.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // 80.0 equals its truncation and passes; 80.5 truncates to 80 and is refused rather than
    // rounded.
    if (number != std::trunc(number)) return std::nullopt;
    return static_cast<qint64>(number);
}

}  // namespace

WideAwake::WideAwake(Defaults defaults, ControlProvider controlProvider, SnapshotReader snapshot,
                     Scheduler& scheduler, const Clock& clock, QObject* parent)
    : QObject(parent),
      dimDisplay([] { Platform::displayAwake().sleepDisplayNow(); }),
      canTakeUnattended([] { return Platform::sleepLock().canTakeWithoutAsking(); }),
      defaults_(std::move(defaults)),
      controlProvider_(controlProvider ? std::move(controlProvider) : ControlProvider(&platformControl)),
      snapshot_(snapshot ? std::move(snapshot) : SnapshotReader(&readBattery)),
      scheduler_(scheduler),
      clock_(clock) {
    // The mode has to be loaded before `controlProvider_` is called below, which picks the control
    // by it.
    mode_ = defaults_.text(kModeKey) == QLatin1String(kInteractive) ? Mode::interactive : Mode::automatic;
    thermalCutoffC_ = defaults_.integer(kThermalKey).value_or(kDefaultThermalCutoffC);
    batteryFloor_ = defaults_.integer(kFloorKey).value_or(kDefaultBatteryFloor);
    duringBackup_ = defaults_.boolean(kDuringBackupKey).value_or(false);
    control_ = controlProvider_(mode_);

    // A flag still set here means no earlier run cleared it, so sleep may still be switched off
    // from then.
    if (defaults_.boolean(kArmedKey) == true) {
        // The control's calls may block; the verdict is written on the main thread.
        recoveryQueue_ = std::make_unique<SerialQueue>(QString::fromLatin1(kRecoveryQueueLabel));
        // The first function runs on the queue and holds its own share of the control, so a
        // `setMode` that replaces `control_` meanwhile does not destroy it. It captures no `this`;
        // members are touched only in the second function.
        recoveryQueue_->run(
            this, [control = control_] { return recoveryClearsFlag(*control); },
            [this](bool clears) { finishLaunchRecovery(clears); });
    }
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &WideAwake::applicationWillTerminate);
}

WideAwake::~WideAwake() = default;

void WideAwake::setMode(Mode mode) {
    Q_EMIT willChange();
    mode_ = mode;
    defaults_.setText(kModeKey, modeName(mode));
    // A running session keeps the control it started with.
    if (!active_) control_ = controlProvider_(mode);
    Q_EMIT changed();
}

// A running session meets the new limit at its next `checkSafety`, which reads the member afresh;
// the same holds for the battery floor.
void WideAwake::setThermalCutoffC(qint64 celsius) {
    Q_EMIT willChange();
    thermalCutoffC_ = celsius;
    defaults_.setInteger(kThermalKey, celsius);
    Q_EMIT changed();
}

void WideAwake::setBatteryFloor(qint64 percent) {
    Q_EMIT willChange();
    batteryFloor_ = percent;
    defaults_.setInteger(kFloorKey, percent);
    Q_EMIT changed();
}

void WideAwake::setDuringBackup(bool on) {
    Q_EMIT willChange();
    duringBackup_ = on;
    defaults_.setBoolean(kDuringBackupKey, on);
    Q_EMIT changed();
}

// Automatic mode asks the system again on each call, so setup is needed once more if the
// permission is withdrawn after a successful `configure`.
bool WideAwake::needsSetup() const {
    if (defaults_.boolean(kConfiguredKey) != true) return true;
    if (mode_ == Mode::interactive) return false;
    return !canTakeUnattended();
}

void WideAwake::setLastError(std::optional<QString> error) {
    Q_EMIT willChange();
    lastError_ = std::move(error);
    Q_EMIT changed();
}

// The mode is stored before the check, so a declined automatic setup still leaves automatic
// chosen. An earlier configured flag also stays, but `needsSetup` keeps answering true while the
// lock can't be taken unattended.
bool WideAwake::configure(Mode mode) {
    setLastError(std::nullopt);
    setMode(mode);
    // Nothing is installed on Linux: automatic mode works exactly where the system lets us take the
    // lock with no one asked.
    if (mode == Mode::automatic && !canTakeUnattended()) {
        setLastError(localized("Wide Awake setup was declined."));
        return false;
    }
    defaults_.setBoolean(kConfiguredKey, true);
    return true;
}

// Fewer than one minute means a session with no end time. When the control refuses, only the error
// changes: no flag is set, no timer runs and the session does not become active.
bool WideAwake::start(qint64 minutes) {
    // The launch recovery finishes its calls on the control before a session takes the lock, so it
    // never switches the new session's sleep back on; its verdict on the flag is then skipped.
    if (recoveryQueue_) recoveryQueue_->waitUntilIdle();
    Q_EMIT willChange();
    lastError_.reset();
    if (!control_->setSleepDisabled(true)) {
        lastError_ = localized("Couldn’t enable Wide Awake — authorization was declined.");
        Q_EMIT changed();
        return false;
    }
    startedSinceLaunch_ = true;
    // Stored for the whole session, so that a run that dies before `stop` leaves the mark the next
    // launch recovers from.
    defaults_.setBoolean(kArmedKey, true);
    active_ = true;
    selectedMinutes_ = minutes < 1 ? 0 : minutes;
    // A missing reading does not prevent the session. The start percent then becomes 0, and
    // `report` shows 0% used: 0 - 80 is negative and is raised to 0.
    const auto first = snapshot_();
    const auto second = snapshot_();
    live_ = Live{clock_.now(), first ? first->percent : 0, second ? second->temperatureC : std::nullopt};
    scheduleOffTimer(minutes);
    safetyTimer_ = scheduler_.repeating(kSafetyIntervalSeconds, 0, this, [this] { checkSafety(); });
    Q_EMIT changed();
    return true;
}

// Drops the earlier shutoff first, so at most one is pending. For 90 minutes the delay is 5400 s
// and `endsAt_` lies that far from now; below one minute both stay empty.
void WideAwake::scheduleOffTimer(qint64 minutes) {
    offWork_.reset();
    if (minutes < 1) {
        endsAt_.reset();
        return;
    }
    const double seconds = static_cast<double>(minutes) * kSecondsPerMinute;
    endsAt_ = clock_.now().addingSeconds(seconds);
    offWork_ = std::make_unique<QObject>();
    scheduler_.after(seconds, offWork_.get(), [this] { stop(EndReason::timer); });
}

// Also goes ahead without a session while the armed flag is set, which lets a leftover lock be
// released; `live_` is empty then, so no session is recorded and no card is sent. The release must
// come before `control_` is replaced at the end, because the lock was taken through the old
// control.
void WideAwake::stop(EndReason reason) {
    if (!active_ && defaults_.boolean(kArmedKey) != true) return;
    Q_EMIT willChange();
    // Remembered until the backup ends, so that a further `backupStateChanged(true)` does not
    // restart what the user just stopped.
    if (reason == EndReason::user && backupRunning_) userStoppedThisBackup_ = true;
    startedByBackup_ = false;
    safetyTimer_.reset();
    offWork_.reset();
    control_->setSleepDisabled(false);
    defaults_.setBoolean(kArmedKey, false);
    if (live_) {
        const auto reading = snapshot_();
        // Without a final reading the end percent repeats the start, which makes the used amount
        // 0.
        const Session session{live_->start,
                              clock_.now(),
                              live_->startPercent,
                              reading ? reading->percent : live_->startPercent,
                              live_->peakTempC,
                              reason};
        lastSession_ = session;
        // The card goes out before the fields below are cleared, so a receiver that looks back
        // here still finds the session active.
        if (endsWithReport(reason) && emit) emit(report(session));
    }
    live_.reset();
    active_ = false;
    endsAt_.reset();
    selectedMinutes_ = 0;
    // Later sessions (and the backup hook's eligibility) follow the mode chosen meanwhile.
    control_ = controlProvider_(mode_);
    Q_EMIT changed();
}

// A missing reading leaves the session running, and a missing temperature skips just the heat
// test. Both limits are inclusive: with a floor of 20, a reading of 20% stops the session. Heat is
// tested first and so is the reason given when both limits are reached.
std::optional<WideAwake::EndReason> WideAwake::checkSafety() {
    if (!active_) return std::nullopt;
    const auto reading = snapshot_();
    if (!reading) return std::nullopt;
    if (reading->temperatureC) {
        const double celsius = *reading->temperatureC;
        // Updated before the cutoff test, so the temperature that ends the session is included in
        // its report.
        if (live_) live_->peakTempC = std::max(live_->peakTempC.value_or(celsius), celsius);
        if (celsius >= static_cast<double>(thermalCutoffC_)) {
            stop(EndReason::thermal);
            return EndReason::thermal;
        }
    }
    if (batteryFloor_ >= reading->percent) {
        stop(EndReason::battery);
        return EndReason::battery;
    }
    return std::nullopt;
}

// Stricter than `checkSafety`: with no reading a backup session does not start. An unknown
// temperature counts as 0 °C and so passes any cutoff above 0.
bool WideAwake::backupStartBlocked(const std::optional<Reading>& reading, qint64 batteryFloor,
                                   qint64 thermalCutoffC) {
    if (!reading || batteryFloor >= reading->percent) return true;
    return reading->temperatureC.value_or(0) >= static_cast<double>(thermalCutoffC);
}

void WideAwake::setBackupState(bool running, bool userStopped, bool startedByBackup) {
    if (running == backupRunning_ && userStopped == userStoppedThisBackup_ &&
        startedByBackup == startedByBackup_)
        return;
    Q_EMIT willChange();
    backupRunning_ = running;
    userStoppedThisBackup_ = userStopped;
    startedByBackup_ = startedByBackup;
    Q_EMIT changed();
}

WideAwake::BackupOutcome WideAwake::backupStateChanged(bool running, bool eligible) {
    // Once the backup is over, `running` is false and the user's stop is forgotten, so the next
    // backup may start a session again.
    setBackupState(running, running && userStoppedThisBackup_, startedByBackup_);
    if (running) {
        if (!duringBackup_ || !eligible || active_ || userStoppedThisBackup_) return BackupOutcome::nothing;
        if (backupStartBlocked(snapshot_(), batteryFloor_, thermalCutoffC_)) return BackupOutcome::nothing;
        // Started without an end time, since the backup's end stops it. The mark is set only on
        // success, but `startAttempted` is returned either way.
        if (start(0)) setBackupState(true, false, true);
        return BackupOutcome::startAttempted;
    }
    // A session the user started is left running when the backup finishes.
    if (!active_ || !startedByBackup_) return BackupOutcome::nothing;
    stop(EndReason::backupDone);
    return BackupOutcome::ended;
}

// Changes just the shown state: no lock is taken, no timer is started and nothing is stored.
void WideAwake::setPreviewState(bool active, qint64 minutes) {
    Q_EMIT willChange();
    active_ = active;
    selectedMinutes_ = minutes;
    endsAt_.reset();
    Q_EMIT changed();
}

void WideAwake::handleLidChange(bool closed) {
    if (closed && active_ && dimDisplay) dimDisplay();
}

// Releases the lock without a session record or card. With no active session it leaves the armed
// flag alone, so an unfinished recovery can be tried at the next launch.
void WideAwake::applicationWillTerminate() {
    if (!active_) return;
    control_->setSleepDisabled(false);
    defaults_.setBoolean(kArmedKey, false);
}

// True when sleep is confirmed to be on. A control that can't clear unattended is left untouched
// and the flag stays; otherwise the result is read back, because the call to switch sleep on may
// fail.
bool WideAwake::recoveryClearsFlag(SleepControl& control) {
    if (!control.readSleepDisabled()) return true;
    if (!control.clearsUnattended()) return false;
    control.setSleepDisabled(false);
    return !control.readSleepDisabled();
}

void WideAwake::recoverArmedFlag(SleepControl& control, Defaults& defaults) {
    if (recoveryClearsFlag(control)) defaults.setBoolean(kArmedKey, false);
}

void WideAwake::finishLaunchRecovery(bool clears) {
    // With the queue gone, later calls to `start` and `waitForLaunchRecovery` have nothing to wait
    // for.
    recoveryQueue_.reset();
    // A session started since launch owns the flag now; clearing it would hide that session.
    if (clears && !startedSinceLaunch_) defaults_.setBoolean(kArmedKey, false);
}

void WideAwake::waitForLaunchRecovery() {
    if (!recoveryQueue_) return;
    recoveryQueue_->waitUntilIdle();
    // The verdict is posted to the main loop by now; deliver it before returning.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

SmartAlert WideAwake::report(const Session& session) {
    return report(session, usesFahrenheit());
}

SmartAlert WideAwake::report(const Session& session, bool fahrenheit) {
    // Whole minutes, cut off and then raised to at least one: 359 s gives 5, and 20 s gives 0,
    // shown as 1.
    const auto minutes = static_cast<qint64>(session.endedAt.secondsSince(session.startedAt) / kSecondsPerMinute);
    const QString duration = formatDuration(std::max<qint64>(1, minutes));
    const qint64 difference = session.startPercent - session.endPercent;
    // A battery that charged during the session counts as no use: from 60 to 75 the difference is
    // -15 and the card says 0%.
    const qint64 used = difference < 1 ? 0 : difference;

    SmartAlert card;
    card.kind = AlertKind::wideAwake;
    card.percent = session.endPercent;
    card.charging = false;
    switch (session.reason) {
        case EndReason::battery:
            card.title = localized("Battery got low");
            card.detail = localized("Down to %lld%%, so your laptop can sleep now. Awake %@.",
                                    {session.endPercent, duration});
            break;
        case EndReason::thermal:
            card.title = localized("Got too warm");
            card.detail =
                session.peakTempC
                    ? localized(
                          "Your battery reached %@, so your laptop was allowed to sleep. Awake %@, used "
                          "%lld%%.",
                          {formatTemperature(session.peakTempC, fahrenheit), duration, used})
                    : localized(
                          "It got too warm, so your laptop was allowed to sleep. Awake %@, used %lld%%.",
                          {duration, used});
            break;
        // Of the reasons `stop` reports, the timer is the one that lands here.
        default:
            card.title = localized("Wide Awake done");
            card.detail = localized("Awake %@ with the lid closed · used %lld%%.", {duration, used});
            break;
    }
    return card;
}

QString WideAwake::modeName(Mode mode) {
    return QString::fromLatin1(mode == Mode::interactive ? kInteractive : kAutomatic);
}

QString WideAwake::reasonName(EndReason reason) {
    for (const ReasonName& entry : kReasonNames) {
        if (entry.reason == reason) return QString::fromLatin1(entry.name);
    }
    return {};
}

std::optional<WideAwake::EndReason> WideAwake::reasonNamed(const QString& name) {
    for (const ReasonName& entry : kReasonNames) {
        if (name == QLatin1String(entry.name)) return entry.reason;
    }
    return std::nullopt;
}

QJsonObject WideAwake::Session::json() const {
    QJsonObject object{{"startedAt", startedAt.sinceReference},
                       {"endedAt", endedAt.sinceReference},
                       {"startPercent", startPercent},
                       {"endPercent", endPercent},
                       {"reason", reasonName(reason)}};
    // Left out when no temperature was seen; `fromJson` takes the missing key as unknown.
    if (peakTempC) object.insert("peakTempC", *peakTempC);
    return object;
}

// One missing or mistyped required value refuses the whole session. The peak may be absent, but a
// null or a text there is refused too.
std::optional<WideAwake::Session> WideAwake::Session::fromJson(const QJsonObject& object) {
    const QJsonValue started = object.value("startedAt");
    const QJsonValue ended = object.value("endedAt");
    const auto startPercent = wholeNumber(object.value("startPercent"));
    const auto endPercent = wholeNumber(object.value("endPercent"));
    const auto reason = reasonNamed(object.value("reason").toString());
    const QJsonValue peak = object.value("peakTempC");
    if (!started.isDouble() || !ended.isDouble() || !startPercent || !endPercent || !reason) return std::nullopt;
    if (!peak.isUndefined() && !peak.isDouble()) return std::nullopt;
    Session session{Date{started.toDouble()}, Date{ended.toDouble()}, *startPercent, *endPercent,
                    std::nullopt, *reason};
    if (peak.isDouble()) session.peakTempC = peak.toDouble();
    return session;
}
