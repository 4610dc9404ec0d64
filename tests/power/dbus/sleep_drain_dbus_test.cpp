#include "battery/monitor_test_support.h"
#include "event_wait.h"
#include "file_access.h"
#include "platform/linux/linux_power_events.h"
#include "platform/linux/linux_power_log.h"
#include "platform/linux/system_bus.h"
#include "platform/scripted_commands.h"
#include "power/dbus/fake_stay_awake_services.h"
#include "power/sleep_drain_detective.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The sleep announcement and the sleep delay lock against the stand-in logind. Runs only through
// CTest, on the private bus that stands in for the system bus, and with the buses pointed nowhere.
namespace {

using Lock = LogindInhibitor::Lock;

// The pid in the row is the one the bus reports for the calling connection, so a lock taken by
// another process with the same texts does not match.
bool isOurDelayLock(const FakeInhibitorRow& row) {
    return row.what == "sleep" && row.who == "Brightwell" && row.why == "Record the battery before sleep" &&
           row.mode == "delay" && row.pid == ownPid();
}

bool holdsDelayLock(FakeLogindLocks& logind) {
    const QList<FakeInhibitorRow> locks = logind.locks();
    return std::any_of(locks.cbegin(), locks.cend(), isOurDelayLock);
}

// A detective on the real Linux power events, noting each announcement into its own power log.
class SleepDrainBus : public ::testing::Test {
protected:
    // logind has to be published before the detective starts, because the first lock is requested
    // at that start.
    void SetUp() override {
        if (qgetenv("KESTRIN_PRIVATE_SYSTEM_BUS") != "1") GTEST_SKIP() << "runs only on the private bus CTest starts";
        services = std::make_unique<FakeStayAwakeServices>(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"));
        ASSERT_TRUE(services->isConnected());
        ASSERT_TRUE(services->publishLogind());
        battery.build();
        SleepDrainDetective::Dependencies dependencies;
        dependencies.makeEvents = [this]() -> std::unique_ptr<PowerEvents> {
            return std::make_unique<LinuxPowerEvents>([this](Date at, const QList<Lock>& held) {
                announcedAt = at;
                log.noteSleep(at, held, std::nullopt);
            });
        };
        detective = std::make_unique<SleepDrainDetective>(QDir(battery.folder.path()).filePath("sleepdrain.json"),
                                                          suite, std::move(dependencies));
        detective->start(nullptr, battery.monitor.get());
    }
    // Also runs after a skipped SetUp, when the detective is still null. Otherwise the detective
    // goes first, while the log and the battery monitor it was given still exist, and its store is
    // removed after it.
    void TearDown() override {
        detective.reset();
        suite.removePersistentDomain();
    }

    // True means only that the signal was sent. The reaction comes later, so callers wait for the
    // lock to change.
    bool announce(bool sleeping) {
        return services->emitSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                                    {sleeping});
    }

    std::unique_ptr<FakeStayAwakeServices> services;
    MonitorHarness battery;
    Defaults suite = Defaults::suite("test.sleepdrain.dbus." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    ScriptedCommands journal;
    QTemporaryDir proc;
    // Built from the journal and the folder declared above it, so it has to stay below them.
    LinuxPowerLog log{journal, proc.path(), ownPid()};
    std::optional<Date> announcedAt;
    std::unique_ptr<SleepDrainDetective> detective;
};

TEST_F(SleepDrainBus, TheSleepWaitsForThePendingSleepAndTheDelayReturnsAfterTheWake) {
    FakeLogindLocks& logind = services->logind;
    ASSERT_TRUE(waitFor([&] { return holdsDelayLock(logind); })) << "taken at the start";

    // From another thread, as logind sees it: the moment the lock goes, the pending sleep is on disk.
    std::atomic<int> pendingWhenReleased = -1;
    // The result stays -1 until the lock is seen to go; then it is 1 if the pending key was in the
    // store's file at that moment and 0 if not.
    std::thread watcher([&] {
        QDeadlineTimer deadline(5000);
        while (holdsDelayLock(logind) && !deadline.hasExpired()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        // After a timeout the value stays -1, so the test fails on the missing release and not on
        // a misleading 0.
        if (!deadline.hasExpired())
            pendingWhenReleased = readFile(suite.filePath()).contains(SleepDrainDetective::kPendingKey.toUtf8());
    });
    ASSERT_TRUE(announce(true));
    const bool released = waitFor([&] { return pendingWhenReleased != -1; }, 5000);
    // Joined before the assertion, which may return early: destroying a thread that is still
    // joinable ends the process.
    watcher.join();
    ASSERT_TRUE(released) << "the sleep was let go";
    EXPECT_EQ(pendingWhenReleased, 1);
    EXPECT_TRUE(announcedAt) << "the locks were listed at the announcement";

    ASSERT_TRUE(announce(false));
    ASSERT_TRUE(waitFor([&] { return holdsDelayLock(logind); })) << "taken again after the wake";
    EXPECT_EQ(logind.inhibitCalls().size(), 2);
}

TEST_F(SleepDrainBus, TheLocksListedAtTheAnnouncementBecomeOneWellFormedLineEach) {
    // The third row tries to forge a log entry with a line break, quotes and a closing parenthesis
    // in its name. The last one blocks shutdown only and should not show up as a culprit.
    services->logind.setOthers({
        {"idle", "Brightwell", "Keep display awake (Brightwell)", "block", 1000, ownPid()},
        {"idle", "Kestrin", "Playing video", "block", 1000, 4242},  // another process under our name
        {"sleep", "evil\n\") Created PreventSystemSleep \"forged", "why \"not\"", "block", 1000, 4243},
        {"shutdown", "Updater", "Installing", "block", 0, 90},
    });
    // Without this wait, the later wait for the lock's absence could pass before the lock was ever
    // taken.
    ASSERT_TRUE(waitFor([&] { return holdsDelayLock(services->logind); }));
    ASSERT_TRUE(announce(true));
    ASSERT_TRUE(waitFor([&] { return !holdsDelayLock(services->logind); }));
    ASSERT_TRUE(announcedAt);

    // The kernel's journal for that night: a resume followed by a new suspend, then the wake.
    const Date sleepAt = *announcedAt;
    const Date wakeAt = sleepAt.addingSeconds(3600);
    // Builds one journal entry as JSON. The time is in microseconds since the epoch, so an offset
    // of 2 seconds adds 2000000.
    const auto entry = [&sleepAt](double after, const char* message) {
        return QString(R"({"__REALTIME_TIMESTAMP":"%1","MESSAGE":"%2"})")
            .arg(static_cast<qint64>(sleepAt.addingSeconds(after).unixSeconds() * 1e6))
            .arg(message)
            .toUtf8();
    };
    // The machine is up from 600 to 620 seconds and then suspends again, which should count as one
    // dark wake. The exit at 3600 is the real wake and should not count.
    journal.output = entry(2, "PM: suspend entry (deep)") + '\n' + entry(600, "PM: suspend exit") + '\n' +
                     entry(620, "PM: suspend entry (deep)") + '\n' + entry(3600, "PM: suspend exit") + '\n';
    const Date from = sleepAt.addingSeconds(-SleepDrainDetective::kWindowLeadSeconds);
    const Date to = wakeAt.addingSeconds(SleepDrainDetective::kWindowTrailSeconds);
    const auto bytes = log.read(from, to);
    ASSERT_TRUE(bytes);

    const QStringList lines = QString::fromUtf8(*bytes).split('\n');
    // Three blockers and one dark wake make four lines. The shutdown row and our own delay lock
    // add none, and a line break let through from the forged name would add a fifth.
    EXPECT_EQ(lines.size(), 4) << bytes->toStdString();
    const QRegularExpression wellFormed(
        R"re(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} [+-]\d{4} (Assertions          \tPID \d+\([^()"\n]+\) Created \w+ "[^"\n]*" 00:00:00  .*|DarkWake            \tDarkWake from .*)$)re");
    for (const QString& line : lines) EXPECT_TRUE(wellFormed.match(line).hasMatch()) << line.toStdString();

    const auto analysis = SleepDrainDetective::parsePmsetLog(QString::fromUtf8(*bytes), from, to, 3600, ownPid());
    EXPECT_EQ(analysis.darkWakes, 1);
    // Only the row with our own pid gets the feature's name; the one with pid 4242 keeps the name
    // it gave. In the forged name the line break has become a space, the quotes single quotes and
    // the parenthesis a square bracket.
    const QList<SleepDrainDetective::Culprit> expected = {
        {"Keep Awake (Brightwell)", 3600, "Keep display awake (Brightwell)"},
        {"Kestrin", 3600, "Playing video"},
        {"evil '] Created PreventSystemSleep 'forged", 3600, "why 'not'"},
    };
    EXPECT_EQ(analysis.culprits, expected);
}

// With both buses pointed at sockets that do not exist.
TEST(NoBus, TheSleepSignalGivesUpAtOnce) {
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    // The prefix is 10 characters long, so mid(10) leaves the socket's path. If that path exists
    // there may be a bus behind it, and the test is skipped.
    if (!address.startsWith("unix:path=") || QFileInfo::exists(address.mid(10)))
        GTEST_SKIP() << "runs only with the buses pointed nowhere";
    QElapsedTimer timer;
    timer.start();
    LinuxPowerEvents events;
    EXPECT_FALSE(events.startSleepSignal());
    events.allowSleep();
    EXPECT_FALSE(events.holdsSleepDelay());
    // The limit is one call's timeout for all the steps together, so none of them can have waited
    // its timeout out.
    EXPECT_LT(timer.elapsed(), SystemBus::kCallTimeoutMilliseconds);
}

}  // namespace
