#include "file_access.h"
#include "qt_printers.h"
#include "platform/linux/linux_power_log.h"
#include "platform/scripted_commands.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include "test_paths.h"

namespace {

using Lock = LogindInhibitor::Lock;

// Sets the process's time zone (a POSIX rule, which needs no zone database) for a scope.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* rule) : previous_(qgetenv("TZ")), hadOne_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", rule);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadOne_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray previous_;
    bool hadOne_;
};

constexpr quint32 kOwnPid = 4100;
const Date kSleepAt = Date::fromUnixSeconds(1783026000);  // 2026-07-02 21:00:00 UTC

QByteArray journalFixture() {
    return readFile(testpaths::fixtures() + "/sleepdrain/journal.json");
}

TEST(LinuxPowerLog, StampsInTheLocalZoneWithItsOffset) {
    const std::pair<const char*, const char*> cases[] = {
        {"UTC0", "2026-07-02 21:00:00 +0000"},
        {"XST-5:45", "2026-07-03 02:45:00 +0545"},
        {"YST2:30", "2026-07-02 18:30:00 -0230"},
    };
    for (const auto& [zone, stamp] : cases) {
        ScopedTimeZone scoped(zone);
        EXPECT_EQ(LinuxPowerLog::stamp(kSleepAt.addingSeconds(0.9)), stamp) << zone;
    }
}

TEST(LinuxPowerLog, OutsideTextCannotBreakOrForgeALine) {
    const std::pair<QString, QString> cases[] = {
        {"Firefox", "Firefox"},
        {"evil\n\") Created PreventSystemSleep \"x", "evil '] Created PreventSystemSleep 'x"},
        {"tab\tand\rreturn", "tab and return"},
        {QString("line") + QChar(0x2028) + "separator" + QChar(0x85), "line separator "},
        {"(parens)", "[parens]"},
        {"", ""},
    };
    for (const auto& [outside, plain] : cases) EXPECT_EQ(LinuxPowerLog::plain(outside), plain) << outside.toStdString();
}

TEST(LinuxPowerLog, AResumeFollowedByAnotherSuspendIsADarkWake) {
    ScopedTimeZone utc("UTC0");
    EXPECT_EQ(LinuxPowerLog::darkWakeLines(journalFixture()).join('\n'),
              "2026-07-02 23:00:00 +0000 DarkWake            \tDarkWake from Suspend: resumed, then suspended again")
        << "the final resume is the wake itself; lines that do not read are skipped";
    EXPECT_TRUE(LinuxPowerLog::darkWakeLines("").isEmpty());
}

TEST(LinuxPowerLog, TheLocksHeldAtTheAnnouncementAreAssertionsCreatedThen) {
    ScopedTimeZone utc("UTC0");
    QTemporaryDir proc;
    QDir(proc.path()).mkpath("77");
    writeFile(proc.filePath("77/comm"), "backupd\n");
    const QList<Lock> held = {
        {"sleep:handle-lid-switch", "Brightwell", "Wide Awake keeps the computer awake with the lid closed", "block",
         1000, kOwnPid},
        {"idle", "Firefox", "Playing video", "block", 1000, 4242},
        {"sleep", "", "Backing up", "block", 0, 77},
        {"handle-lid-switch", "", "", "block", 0, 78},
        {"sleep", "evil\n\") Created", "why \"not\"", "block", 1000, 4243},
        {"sleep", "Brightwell", "Record the battery before sleep", "delay", 1000, kOwnPid},
        {"shutdown", "Updater", "Installing", "block", 0, 90},
    };
    const QString prefix = "2026-07-02 21:00:00 +0000 Assertions          \t";
    const QStringList expected = {
        prefix + "PID 4100(Kestrin) Created PreventSystemSleep \"Wide Awake keeps the computer awake with the lid "
                 "closed\" 00:00:00  logind block lock on sleep:handle-lid-switch",
        prefix + "PID 4242(Firefox) Created PreventUserIdleSystemSleep \"Playing video\" 00:00:00  logind block lock "
                 "on idle",
        prefix + "PID 77(backupd) Created PreventSystemSleep \"Backing up\" 00:00:00  logind block lock on sleep",
        prefix + "PID 78(unknown) Created PreventSystemSleep \"\" 00:00:00  logind block lock on handle-lid-switch",
        prefix + "PID 4243(evil '] Created) Created PreventSystemSleep \"why 'not'\" 00:00:00  logind block lock on "
                 "sleep",
        prefix + "PID 4100(Kestrin) Created PreventUserIdleSystemSleep \"Keep display awake (Brightwell)\" 00:00:00  "
                 "display hold",
    };
    const auto processName = [&proc](quint32 pid) -> std::optional<QString> {
        const QByteArray comm = readFile(proc.filePath(QString("%1/comm").arg(pid))).trimmed();
        if (comm.isEmpty()) return std::nullopt;
        return QString::fromUtf8(comm);
    };
    EXPECT_EQ(LinuxPowerLog::assertionLines(kSleepAt, held, QString("Keep display awake (Brightwell)"), kOwnPid,
                                            processName)
                  .join('\n'),
              expected.join('\n'));
}

TEST(LinuxPowerLog, ReadsTheJournalForTheWindowWithTheSleepsNotedInIt) {
    ScopedTimeZone utc("UTC0");
    QTemporaryDir proc;
    ScriptedCommands journal;
    LinuxPowerLog log(journal, proc.path(), kOwnPid);
    const Date from = kSleepAt.addingSeconds(-120.5);
    const Date to = kSleepAt.addingSeconds(28810.5);

    EXPECT_FALSE(log.read(from, to)) << "nothing readable gives nothing";
    EXPECT_EQ(journal.commandLines,
              QStringList{"/usr/bin/journalctl -k -q --no-pager --output=json --output-fields=MESSAGE "
                          "--since=@1783025879 --until=@1783054811 --lines=20000"});
    EXPECT_EQ(journal.timeLimitSeconds, 20);

    journal.output = QByteArray();
    EXPECT_EQ(log.read(from, to), QByteArray()) << "a journal with nothing in it";

    log.noteSleep(kSleepAt.addingSeconds(-200), {{"idle", "Early", "", "block", 0, 5}}, std::nullopt);
    log.noteSleep(kSleepAt, {{"idle", "Firefox", "Video", "block", 0, 4242}}, std::nullopt);
    const QString firefox = "2026-07-02 21:00:00 +0000 Assertions          \tPID 4242(Firefox) Created "
                            "PreventUserIdleSystemSleep \"Video\" 00:00:00  logind block lock on idle";
    journal.output = std::nullopt;
    EXPECT_EQ(log.read(from, to), firefox.toUtf8()) << "the notes alone, without the journal";
    journal.output = journalFixture();
    EXPECT_EQ(log.read(from, to),
              (firefox + "\n2026-07-02 23:00:00 +0000 DarkWake            \t"
                         "DarkWake from Suspend: resumed, then suspended again")
                  .toUtf8());
}

}  // namespace
