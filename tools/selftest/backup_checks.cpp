/*
 * Checks when a running backup may switch WideAwake on and when its end may switch it off again.
 * Controllers run on preference suites of their own with a simulated sleep control, and backup
 * states are handed in through backupStateChanged. Single rules are first tried on separate
 * controllers, then the status parser is checked, and finally one controller goes through a run of
 * backups. In that last part the order of calls matters, since each step starts from the state the
 * one before it left.
 */
#include "platform/backup_status.h"
#include "platform/platform.h"
#include "power/backup_watcher.h"
#include "power/sleep_control.h"
#include "power/wide_awake.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include <functional>
#include <memory>

namespace SelfTest {

namespace {

constexpr const char* kBackupSuite = "bwl.selftest.backup";
constexpr const char* kRuleSuitePrefix = "bwl.selftest.backuprule.";
// The reading a Scratch starts with; cases change single values of it to close a gate.
// kBelowFloorPercent has to stay under the controller's battery floor, or the low-battery cases
// would start a session.
constexpr double kFixtureTemperatureC = 30.0;
constexpr qint64 kFixturePercent = 80;
constexpr qint64 kBelowFloorPercent = 10;

using Outcome = WideAwake::BackupOutcome;
using Reason = WideAwake::EndReason;

// A controller on a scratch suite and a simulated control, silenced; the suite is removed when the
// scratch goes away.
struct Scratch {
    // The controller is declared last and so destroyed first, while the suite, control and reading
    // it uses still exist.
    Defaults suite;
    std::shared_ptr<MockSleepControl> control = std::make_shared<MockSleepControl>(true, false);
    std::optional<WideAwake::Reading> reading = WideAwake::Reading{kFixtureTemperatureC, kFixturePercent};
    std::unique_ptr<WideAwake> wideAwake;

    explicit Scratch(Defaults store) : suite(std::move(store)) {
        // The same control is returned for every mode, so a test can look at one object. The
        // reading is fetched through `this` on each call, so changing `reading` later changes what
        // the controller sees. It also ties the controller to this address, so a Scratch must stay
        // where it was built.
        wideAwake = std::make_unique<WideAwake>(
            suite, [control = control](WideAwake::Mode) { return control; }, [this] { return reading; });
        wideAwake->emit = [](const SmartAlert&) {};
    }
    ~Scratch() {
        // A session still running is ended before the suite is removed, so anything the stop
        // stores is removed with it.
        if (wideAwake->active()) wideAwake->stop(Reason::user);
        suite.removePersistentDomain();
    }
};

// The rule's answer to a running backup after `arrange`, following backups unless it says otherwise.
struct RuleResult {
    Outcome outcome;
    bool active;
    bool startedByBackup;
};

RuleResult runningBackupAfter(const std::function<void(Scratch&)>& arrange, bool eligible = true) {
    // A new suite for each case keeps a setting or a user's stop from one case out of the next.
    Scratch scratch(openUniqueSuite(kRuleSuitePrefix));
    // Set before `arrange` runs, so that a case can turn it off again.
    scratch.wideAwake->setDuringBackup(true);
    arrange(scratch);
    const Outcome outcome = scratch.wideAwake->backupStateChanged(true, eligible);
    // The values are taken before the Scratch is destroyed, which would stop the session and
    // change `active`.
    return {outcome, scratch.wideAwake->active(), scratch.wideAwake->startedByBackup()};
}

// `active` is left out on purpose of the comparison: when the user's own session is already on, it
// stays true although the backup started nothing.
bool startsNothing(const RuleResult& result) {
    return result.outcome == Outcome::nothing && !result.startedByBackup;
}

// The status document of the backup service's "-X" form with "Running" as a Boolean.
QByteArray tmutilStatusPlist(bool running) {
    // The literal ends with an open "<", which the chosen word and "/>" complete to <true/> or
    // <false/>, the property-list form of a Boolean.
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\"><dict><key>ClientID</key><string>com.apple.backupd</string>"
               "<key>Percent</key><real>-1</real><key>Running</key><") +
           (running ? "true" : "false") + "/></dict></plist>";
}

void ruleChecks() {
    // The empty arrangement is the baseline: with the gates left open the backup does start a
    // session, so the refusals below come from the one thing each case changes.
    const RuleResult opened = runningBackupAfter([](Scratch&) {});
    check("backup: starts when a backup runs and all gates pass",
          opened.outcome == Outcome::startAttempted && opened.active && opened.startedByBackup);

    // Each case closes one gate: the setting, eligibility, the battery level, a session already
    // on, and a stop by the user. The last one needs a backup that has started a session first, so
    // that there is something to stop.
    const bool blocked =
        startsNothing(runningBackupAfter([](Scratch& s) { s.wideAwake->setDuringBackup(false); })) &&
        startsNothing(runningBackupAfter([](Scratch&) {}, false)) &&
        startsNothing(runningBackupAfter([](Scratch& s) { s.reading->percent = kBelowFloorPercent; })) &&
        startsNothing(runningBackupAfter([](Scratch& s) { s.wideAwake->start(0); })) &&
        startsNothing(runningBackupAfter([](Scratch& s) {
            s.wideAwake->backupStateChanged(true, true);
            s.wideAwake->stop(Reason::user);
        }));
    check("backup: never when off, ineligible, unsafe, already on, or stopped by the user", blocked);

    Scratch byBackup(openUniqueSuite(kRuleSuitePrefix));
    byBackup.wideAwake->setDuringBackup(true);
    byBackup.wideAwake->backupStateChanged(true, true);
    // The call comes first in the chain because the later terms look at the state it leaves.
    // lastSession() is tested before its reason is read.
    const bool endsOwn = byBackup.wideAwake->backupStateChanged(false, true) == Outcome::ended &&
                         !byBackup.wideAwake->active() && byBackup.wideAwake->lastSession() &&
                         byBackup.wideAwake->lastSession()->reason == Reason::backupDone;
    Scratch byUser(openUniqueSuite(kRuleSuitePrefix));
    byUser.wideAwake->setDuringBackup(true);
    byUser.wideAwake->start(0);
    // The backup meets a session that is already on. It must not take that session over, or the
    // end of the backup would close it.
    byUser.wideAwake->backupStateChanged(true, true);
    const bool keepsUsers =
        byUser.wideAwake->backupStateChanged(false, true) == Outcome::nothing && byUser.wideAwake->active();
    check("backup: ends only a session the backup started", endsOwn && keepsUsers);
}

}  // namespace

void testBackupWideAwake() {
    // 1. The rule, on controllers of their own.
    ruleChecks();

    // 2. Reading the status.
    const bool reads = BackupWatcher::parseRunning(tmutilStatusPlist(true)) == true &&
                       BackupWatcher::parseRunning(tmutilStatusPlist(false)) == false &&
                       BackupWatcher::parseRunning("x") == std::nullopt;
    // The parser has three answers. An empty optional equals neither true nor false, so a document
    // that cannot be read would fail the first two comparisons instead of passing as "not
    // running".
    check("backup: reads tmutil's Running flag", reads);

    // 3. This machine's status, when the platform gives one.
    if (const auto status = Platform::backupStatus().read()) {
        // Whether a backup is running right now is unknown, so true and false both pass; only a
        // status that cannot be parsed fails.
        check("backup: this Mac's tmutil status parses", BackupWatcher::parseRunning(*status).has_value());
    }

    // 4. A whole backup on one controller.
    Scratch run(openFixedSuite(kBackupSuite));
    // References into `run`, so the checks read the same controller and control that its
    // destructor later cleans up.
    WideAwake& wideAwake = *run.wideAwake;
    MockSleepControl& control = *run.control;

    wideAwake.setDuringBackup(true);
    wideAwake.backupStateChanged(true, true);
    // Besides the controller's own state, the simulated control must have received the switch.
    check("backup: a running backup turns Lid Closed on",
          wideAwake.active() && wideAwake.startedByBackup() && control.disabled());

    wideAwake.backupStateChanged(false, true);
    check("backup: the backup ending turns it off",
          !wideAwake.active() && !control.disabled() && wideAwake.lastSession() &&
              wideAwake.lastSession()->reason == Reason::backupDone);

    // A new backup starts a session and the user stops it. Reporting "running" once more stands
    // for the next poll of the same backup, which must not switch it on again.
    wideAwake.backupStateChanged(true, true);
    wideAwake.stop(Reason::user);
    wideAwake.backupStateChanged(true, true);
    check("backup: switched off by the user mid-backup stays off", !wideAwake.active());

    // Ends that backup before the user's session begins, so the session starts with no backup
    // running. The next backup then begins and ends entirely within it.
    wideAwake.backupStateChanged(false, true);
    wideAwake.start(0);
    wideAwake.backupStateChanged(true, true);
    wideAwake.backupStateChanged(false, true);
    check("backup: a session the user started is never ended by the backup", wideAwake.active());

    wideAwake.stop(Reason::user);
    // Lowers the level in the shared reading while no session is on, so the next report meets the
    // battery gate.
    run.reading->percent = kBelowFloorPercent;
    wideAwake.backupStateChanged(true, true);
    check("backup: doesn't start below the battery floor", !wideAwake.active());

    // Reports the last backup as over, so the controller is not left with one running when the
    // scratch is torn down.
    wideAwake.backupStateChanged(false, true);
}

}  // namespace SelfTest
