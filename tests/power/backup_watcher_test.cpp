/*
 * Checks how a backup's status document starts and ends a lid-closed session through
 * BackupWatcher. A rig replaces the status source with a member the test can change, and drives
 * the watcher with readings on a fake clock. Each reading may cause one read of the status, whose
 * answer reaches the WideAwake controller and the screen-only KeepAwake. The tests count reads as
 * well as effects, because the watcher must also limit how often it asks.
 */
#include "power/backup_watcher.h"

#include "power/keep_awake.h"
#include "power/wide_awake_rig.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include "test_paths.h"

namespace {

// Returns the bytes of a fixture. ADD_FAILURE is used because the fatal assertions need a function
// that returns nothing; after a failed open the result is empty.
QByteArray document(const QString& name) {
    QFile file(testpaths::fixtures() + "/backup/" + name);
    if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing fixture " << name.toStdString();
    return file.readAll();
}

TEST(BackupWatcher, ParsesTheRunningFlagOfAStatusDocument) {
    const struct {
        const char* file;
        // No value means the document does not tell, which must stay distinct from a backup that
        // is known not to run.
        std::optional<bool> running;
    } cases[] = {
        {"running-true.plist", true},
        {"running-false.plist", false},
        {"running-1.plist", true},
        {"running-0.plist", false},
        {"no-running-key.plist", std::nullopt},
        {"running-text.plist", std::nullopt},
        {"top-level-boolean.plist", std::nullopt},
        {"garbage.txt", std::nullopt},
        {"binary.plist", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(BackupWatcher::parseRunning(document(c.file)), c.running) << c.file;
    EXPECT_EQ(BackupWatcher::parseRunning({}), std::nullopt) << "no bytes";
}

// A watcher on a scripted status, bound to a lid-closed controller that follows backups in
// automatic mode, set up, and a screen-only mode that is on.
struct WatcherRig {
    // Order matters here: keepAwake is built on the scheduler and clock in this member, and the
    // watcher comes last, so it is destroyed before the things its reader uses.
    WideAwakeRig wide;
    std::unique_ptr<WideAwake> wideAwake;
    FakeDisplayAwake display;
    KeepAwake keepAwake{display, wide.scheduler, wide.clock};
    std::optional<QByteArray> status = document("running-true.plist");
    // Atomic so that a read on another thread can be counted. The status is a plain member, so
    // change it only between readings, when no check is in flight.
    std::atomic<int> reads = 0;
    BackupWatcher watcher{[this] {
        ++reads;
        return status;
    }};

    WatcherRig() {
        wide.store.setBoolean(WideAwake::kConfiguredKey, true);
        wideAwake = wide.make();
        wideAwake->setDuringBackup(true);
        // Binding stores a plain pointer to the controller, so a test that replaces wideAwake has
        // to bind again.
        watcher.bind(wideAwake.get(), &keepAwake);
        keepAwake.start(0);
    }

    // A battery reading at the fake clock's time, `seconds` after the previous one.
    void readingAfter(double seconds) {
        // Negative values are allowed and move the clock back. Waiting for the check at the end
        // lets a test look at the outcome as soon as this returns.
        wide.clock.advance(seconds);
        watcher.check(wide.clock.now());
        watcher.waitForCheck();
    }
};

TEST(BackupWatcher, ARunningBackupStartsASessionAndEndsTheScreenOnlyMode) {
    WatcherRig rig;
    // The first reading has no earlier read to wait for, so it reads at once even with no time
    // passed.
    rig.readingAfter(0);
    EXPECT_EQ(rig.reads, 1);
    EXPECT_FALSE(rig.watcher.inFlight());
    EXPECT_TRUE(rig.wideAwake->active());
    EXPECT_TRUE(rig.wideAwake->startedByBackup());
    EXPECT_FALSE(rig.keepAwake.active());

    rig.status = document("running-false.plist");
    // 60 s is the shortest step after which the changed status is read.
    rig.readingAfter(60);
    EXPECT_FALSE(rig.wideAwake->active());
    EXPECT_EQ(rig.wideAwake->lastSession()->reason, Reason::backupDone);
}

TEST(BackupWatcher, AFailedStartStillEndsTheScreenOnlyMode) {
    WatcherRig rig;
    const auto refusing = std::make_shared<RefusingControl>();
    // The same refusing control is handed out whatever the mode, so no start can succeed.
    rig.wideAwake = rig.wide.make([refusing](Mode) { return refusing; });
    rig.wideAwake->setDuringBackup(true);
    // The assignment above destroyed the controller the watcher knew, so the new one must be bound
    // before the next reading.
    rig.watcher.bind(rig.wideAwake.get(), &rig.keepAwake);
    rig.readingAfter(0);
    EXPECT_FALSE(rig.wideAwake->active());
    EXPECT_TRUE(rig.wideAwake->lastError());
    EXPECT_FALSE(rig.keepAwake.active());
}

TEST(BackupWatcher, OnlyAnAutomaticModeThatNeedsNoSetupFollowsABackup) {
    const struct {
        const char* name;
        std::function<void(WatcherRig&)> arrange;
    } cases[] = {
        {"interactive mode", [](WatcherRig& rig) { rig.wideAwake->setMode(Mode::interactive); }},
        {"setup needed", [](WatcherRig& rig) { rig.wide.probe = false; }},
    };
    for (const auto& c : cases) {
        WatcherRig rig;
        c.arrange(rig);
        rig.readingAfter(0);
        EXPECT_EQ(rig.reads, 1) << c.name;
        EXPECT_FALSE(rig.wideAwake->active()) << c.name;
        // The read happens and its answer is passed on; only the session and the end of the
        // screen-only mode are held back.
        EXPECT_TRUE(rig.wideAwake->backupRunning()) << c.name << ": the state is still reported";
        EXPECT_TRUE(rig.keepAwake.active()) << c.name;
    }
}

TEST(BackupWatcher, ReadsAtMostOnceAMinuteAndNeverForAnEarlierTime) {
    WatcherRig rig;
    rig.status = document("running-false.plist");
    rig.readingAfter(0);
    const Date first = rig.wide.clock.now();
    rig.readingAfter(30);
    EXPECT_EQ(rig.reads, 1) << "two readings 30 s apart make one read";
    EXPECT_EQ(rig.watcher.lastCheck(), first);
    rig.readingAfter(30);
    EXPECT_EQ(rig.reads, 2) << "60 s after the last read started";
    // Now at -60 s, counted from the first reading, with the last read at 60 s. Adding 179 gives
    // 119 s, which is 59 s after that read and too early; one more second gives 120 s and the
    // third read.
    rig.readingAfter(-120);
    EXPECT_EQ(rig.reads, 2) << "a time before the last read waits as well";
    rig.readingAfter(179);
    EXPECT_EQ(rig.reads, 2);
    rig.readingAfter(1);
    EXPECT_EQ(rig.reads, 3);
}

TEST(BackupWatcher, ASecondCheckWhileAReadRunsReadsNothing) {
    WatcherRig rig;
    // Calls check() directly, because readingAfter() would wait for the read to finish.
    rig.watcher.check(rig.wide.clock.now());
    EXPECT_TRUE(rig.watcher.inFlight());
    // An hour later the one-minute spacing no longer applies, so only the read in flight can hold
    // this one back.
    rig.watcher.check(rig.wide.clock.now().addingSeconds(3600));
    rig.watcher.waitForCheck();
    EXPECT_EQ(rig.reads, 1);
    EXPECT_FALSE(rig.watcher.inFlight());
}

TEST(BackupWatcher, NoAnswerChangesNothing) {
    for (const char* file : {"", "garbage.txt", "no-running-key.plist", "binary.plist"}) {
        WatcherRig rig;
        // The first entry stands for a reader that returns nothing at all; the others return bytes
        // in which no flag can be read.
        if (*file)
            rig.status = document(file);
        else
            rig.status.reset();
        rig.readingAfter(0);
        EXPECT_EQ(rig.reads, 1) << file;
        EXPECT_FALSE(rig.wideAwake->active()) << file;
        EXPECT_FALSE(rig.wideAwake->backupRunning()) << file;
        EXPECT_TRUE(rig.keepAwake.active()) << file;
        rig.readingAfter(59);
        EXPECT_EQ(rig.reads, 1) << file << ": the next try waits a minute from the failed one";
    }
}

TEST(BackupWatcher, ReadsNothingWhileNotFollowingBackups) {
    WatcherRig rig;
    rig.wideAwake->setDuringBackup(false);
    rig.readingAfter(0);
    rig.readingAfter(600);
    EXPECT_EQ(rig.reads, 0);
    // A skipped reading leaves no time behind, so it cannot delay a later read.
    EXPECT_EQ(rig.watcher.lastCheck(), std::nullopt);

    BackupWatcher unbound([&rig] {
        ++rig.reads;
        return rig.status;
    });
    unbound.check(rig.wide.clock.now());
    EXPECT_EQ(rig.reads, 0) << "no controller bound";
}

TEST(BackupWatcher, TurningTheOptionOffMidSessionStillEndsIt) {
    WatcherRig rig;
    rig.readingAfter(0);
    ASSERT_TRUE(rig.wideAwake->startedByBackup());
    rig.wideAwake->setDuringBackup(false);
    // The reads go 1 at 0 s, 2 at 60 s with the option already off, and 3 at 120 s, which ends the
    // session. At 180 s neither the option nor a session asks for a read, so the count stays 3.
    rig.readingAfter(60);
    EXPECT_EQ(rig.reads, 2) << "the session the backup started keeps the checks going";
    EXPECT_TRUE(rig.wideAwake->active());
    rig.status = document("running-false.plist");
    rig.readingAfter(60);
    EXPECT_FALSE(rig.wideAwake->active());
    EXPECT_EQ(rig.wideAwake->lastSession()->reason, Reason::backupDone);
    rig.readingAfter(60);
    EXPECT_EQ(rig.reads, 3) << "and stop with it";
}

}  // namespace
