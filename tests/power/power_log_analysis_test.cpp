/*
 * Feeds hand-written pmset log lines to the SleepDrainDetective and checks which processes held
 * off sleep, for how long, and how many dark wakes fell into the window. Small helpers build the
 * stamped lines, and a table of cases runs through one loop that compares the results by position.
 * The remaining tests cover the names shown for processes, which follow the language except for
 * the program's own, and the wording of durations.
 */
#include "platform/localization.h"
#include "power/sleep_drain_detective.h"
#include "test_support.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Culprit = SleepDrainDetective::Culprit;

constexpr int kOffsetSeconds = 2 * 3600;  // the logs' "+0200"

// A moment on the logs' clock: "2026-07-03 06:00:00" is at(3, "06:00:00").
Date at(int day, const char* time) {
    // A fixed offset from UTC makes the moment the same on a machine in any time zone.
    return Date::fromDateTime(QDateTime(QDate(2026, 7, day), QTime::fromString(time, "HH:mm:ss"),
                                        Qt::OffsetFromUTC, kOffsetSeconds));
}

// The stamp has to fill exactly 25 characters, since the parser reads it by position and not by
// searching for it.
QString assertion(const char* stamp, const QString& message) {
    return QString(stamp) + " Assertions          \t" + message;
}

// The words "DarkWake from" make such a line count. One case below puts them into the name of an
// assertion, and that line is counted as a dark wake and not as a hold.
QString darkWake(const char* stamp) {
    return QString(stamp) + " DarkWake            \tDarkWake from Deep Idle [CDNV] : due to SmartBattery/Maintenance";
}

// The sleep from 23:00 to 07:00: the detective's window (22:58:00 to 07:00:10) and cap.
const Date kSleepAt = at(2, "23:00:00");
const Date kWakeAt = at(3, "07:00:00");
const Date kWindowStart = at(2, "22:58:00");
const Date kWindowEnd = at(3, "07:00:10");
// From 23:00 to 07:00 is 8 * 3600 = 28800 seconds, the most that a process can be blamed for.
constexpr double kNight = 28800;

// Chrome's release at 02:35 carries 03:05:00, which is 11100 s; its 22:00 release lies before
// either window. The program's own assertion of 06:00 is never released and runs to the window's
// end, 3600 s or 3610 s. powerd is left out although its assertion stays open for four hours,
// MaintenanceWake is not a tracked type, and sharingd's 20 s are below the 30 s needed for the
// list.
const QStringList kLogA = {
    assertion("2026-07-02 22:00:00 +0200",
              R"(PID 500(Google Chrome) Released NoIdleSleepAssertion "Video Wake Lock" 05:00:00  id:0x9)"),
    assertion("2026-07-02 23:30:00 +0200",
              R"(PID 500(Google Chrome) Created NoIdleSleepAssertion "Video Wake Lock" 00:00:00  id:0x1)"),
    darkWake("2026-07-03 01:00:00 +0200"),
    assertion("2026-07-03 02:35:00 +0200",
              R"(PID 500(Google Chrome) Released NoIdleSleepAssertion "Video Wake Lock" 03:05:00  id:0x1)"),
    assertion("2026-07-03 03:00:00 +0200",
              R"x(PID 349(powerd) Created PreventUserIdleSystemSleep "Powerd - Prevent sleep while display is on" 00:00:00)x"),
    assertion("2026-07-03 04:00:00 +0200",
              R"(PID 35943(PowerUIAgent) Released MaintenanceWake "com.apple.obc" 00:00:10  id:0x3)"),
    assertion("2026-07-03 04:30:00 +0200",
              R"(PID 643(sharingd) Released PreventUserIdleSystemSleep "Handoff" 00:00:20  id:0x5)"),
    darkWake("2026-07-03 05:00:00 +0200"),
    assertion("2026-07-03 06:00:00 +0200",
              R"x(PID 999(Kestrin) Created PreventUserIdleSystemSleep "Keep display awake (Brightwell)" 00:00:00)x"),
};

// 5 h + 4 h would be 32400 s, so the cap of 28800 s applies. ctx1 stays the named assertion
// because the later 14400 s do not exceed the 18000 s already counted.
const QStringList kLogB = {
    assertion("2026-07-03 00:30:00 +0200",
              R"(PID 300(coreaudiod) Released PreventUserIdleSystemSleep "ctx1" 05:00:00  id:0x6)"),
    assertion("2026-07-03 03:30:00 +0200",
              R"(PID 300(coreaudiod) Released PreventUserIdleSystemSleep "ctx2" 04:00:00  id:0x7)"),
};

// Pid 1 differs from kLoggingPid, so a line built here is never taken for the program's own,
// whatever the process is called.
QString released(const char* stamp, const char* process, const char* name, const char* held) {
    return assertion(stamp, QString("PID 1(%1) Released PreventSystemSleep \"%2\" %3").arg(process, name, held));
}

// The program's own process in the logs (log A's keep-awake assertion).
constexpr qint64 kLoggingPid = 999;

struct ParseCase {
    const char* name;
    QStringList lines;
    // Lines stamped before this are skipped, but a release inside the window counts its whole held
    // time, even the part before the window. Log B's release at 00:30 counts five hours although
    // the night began at 23:00.
    Date windowStart;
    // Also the end of an assertion that has no Released line: created at 06:00:00 with the window
    // ending at 07:00:10, it counts 3610 s.
    Date windowEnd;
    // Applies to each release and again to the sum. Releases of 9 h and 10 h both count 28800 s,
    // so the second does not beat the running total and the first keeps the name; uncapped, 36000
    // s against 32400 s would have renamed it.
    double cap;
    // Expected longest first, at most three. Times add up per process, and the named assertion
    // changes only when a new time is greater than the sum so far: 100 s, then 200 s takes the
    // name, then 250 s does not, being less than 300 s. The total is 550 s.
    QList<Culprit> culprits;
    qint64 darkWakes;
};

// A release is measured by the duration in its text, not by the stamps: the job created at 01:00
// and released at 01:30 with 00:00:45 counts 45 s. A second Created line for the same assertion
// starts it anew, so the player has 3610 s and not 7210 s.
TEST(PowerLogAnalysis, CountsDarkWakesAndBlamesTheLongestHolders) {
    // Some rows turn on a single second or field. 14:00:00 -0700 is 23:00:00 +0200 and inside,
    // while 13:57:59 is 22:57:59 there, one second too early. In a duration, a part that does not
    // read counts 0 and the other parts stand, which leaves 50 s and 40 s. The program's own entry
    // is told by pid 999: a process named Kestrin under another pid keeps its name, and pid 999
    // gets the Keep Awake label under any of the names used.
    const ParseCase cases[] = {
        {"log A over the night: the release before it counts nothing, daemons and noise are left out",
         kLogA, kSleepAt, kWakeAt, kNight,
         {{"Google Chrome", 11100, "Video Wake Lock"}, {"Keep Awake (Brightwell)", 3600, "Keep display awake (Brightwell)"}},
         2},
        {"log A over the detective's window: our own assertion counts to its end",
         kLogA, kWindowStart, kWindowEnd, kNight,
         {{"Google Chrome", 11100, "Video Wake Lock"}, {"Keep Awake (Brightwell)", 3610, "Keep display awake (Brightwell)"}},
         2},
        {"log B: two assertions add up under one friendly name, capped at the night",
         kLogB, kSleepAt, kWakeAt, kNight, {{"Audio playback (coreaudiod)", kNight, "ctx1"}}, 0},
        {"the window's edges are inside it",
         {darkWake("2026-07-02 22:57:59 +0200"), darkWake("2026-07-02 22:58:00 +0200"),
          darkWake("2026-07-03 07:00:10 +0200"), darkWake("2026-07-03 07:00:11 +0200")},
         kWindowStart, kWindowEnd, kNight, {}, 2},
        {"the stamp is the line's first 25 characters, and a line needs 26",
         {" " + darkWake("2026-07-03 01:00:00 +0200"), "2026-07-03 01:00:00 +0200",
          darkWake("2026-07-03 01:00:00 +02:0"), darkWake("2026-02-30 01:00:00 +0200"),
          darkWake("2026-07-03 01:00:00 0200 ")},
         kWindowStart, kWindowEnd, kNight, {}, 0},
        {"another offset is read by hand",
         {darkWake("2026-07-02 14:00:00 -0700"), darkWake("2026-07-02 13:57:59 -0700")},
         kWindowStart, kWindowEnd, kNight, {}, 1},
        {"30 s is listed",
         {released("2026-07-03 01:00:00 +0200", "backupd", "Backup", "00:00:30")},
         kWindowStart, kWindowEnd, kNight, {{"backupd", 30, "Backup"}}, 0},
        {"29.9 s is not (an assertion still held 29.9 s before the window ends)",
         {assertion("2026-07-03 06:59:40 +0200", R"(PID 1(backupd) Created PreventSystemSleep "Backup" 00:00:00)")},
         kWindowStart, at(3, "06:59:40").addingSeconds(29.9), kNight, {}, 0},
        {"four names give the three longest, longest first",
         {released("2026-07-03 01:00:00 +0200", "a", "x", "00:01:00"),
          released("2026-07-03 01:00:00 +0200", "b", "x", "00:04:00"),
          released("2026-07-03 01:00:00 +0200", "c", "x", "00:02:00"),
          released("2026-07-03 01:00:00 +0200", "d", "x", "00:03:00")},
         kWindowStart, kWindowEnd, kNight, {{"b", 240, "x"}, {"d", 180, "x"}, {"c", 120, "x"}}, 0},
        {"a later assertion names the process only with more time than its running total",
         {released("2026-07-03 01:00:00 +0200", "sync", "first", "00:01:40"),
          released("2026-07-03 01:00:00 +0200", "sync", "second", "00:03:20"),
          released("2026-07-03 01:00:00 +0200", "sync", "third", "00:04:10"),
          released("2026-07-03 01:00:00 +0200", "tie", "first", "00:01:00"),
          released("2026-07-03 01:00:00 +0200", "tie", "second", "00:01:00")},
         kWindowStart, kWindowEnd, kNight, {{"sync", 550, "second"}, {"tie", 120, "first"}}, 0},
        {"a number that does not read counts 0",
         {released("2026-07-03 01:00:00 +0200", "arabic", "x", "\u0660\u0661:00:40"),
          released("2026-07-03 01:00:00 +0200", "huge", "x", "99999999999999999999:00:50")},
         kWindowStart, kWindowEnd, kNight, {{"huge", 50, "x"}, {"arabic", 40, "x"}}, 0},
        {"a new Created line restarts the hold; a Released one ends it",
         {assertion("2026-07-03 05:00:00 +0200", R"(PID 1(player) Created PreventSystemSleep "Music" 00:00:00)"),
          assertion("2026-07-03 06:00:00 +0200", R"(PID 1(player) Created PreventSystemSleep "Music" 00:00:00)"),
          assertion("2026-07-03 01:00:00 +0200", R"(PID 1(app) Created PreventSystemSleep "Job" 00:00:00)"),
          released("2026-07-03 01:30:00 +0200", "app", "Job", "00:00:45")},
         kWindowStart, kWindowEnd, kNight, {{"player", 3610, "Music"}, {"app", 45, "Job"}}, 0},
        {"untracked types and ignored processes never count; a DarkWake from line is no assertion",
         {assertion("2026-07-03 01:00:00 +0200",
                    R"(PID 1(app) Released MaintenanceWake "x" 05:00:00)"),
          assertion("2026-07-03 01:00:00 +0200",
                    R"(PID 1(WindowServer) Released PreventUserIdleSystemSleep "x" 05:00:00)"),
          assertion("2026-07-03 01:00:00 +0200",
                    R"(PID 1(app) Released PreventSystemSleep "DarkWake from x" 05:00:00)")},
         kWindowStart, kWindowEnd, kNight, {}, 1},
        {"nothing to read", {}, kWindowStart, kWindowEnd, kNight, {}, 0},
        {"a lock released after the wake counts no more than the night, each release on its own",
         {released("2026-07-03 07:00:05 +0200", "sync", "first", "09:00:00"),
          released("2026-07-03 07:00:05 +0200", "sync", "second", "10:00:00")},
         kWindowStart, kWindowEnd, kNight, {{"sync", kNight, "first"}}, 0},
        {"another process is never our own Keep Awake, whatever it is called",
         {assertion("2026-07-03 01:00:00 +0200", R"(PID 4242(Kestrin) Created PreventSystemSleep "Hide" 00:00:00)"),
          assertion("2026-07-03 02:00:00 +0200",
                    R"(PID 4243(Kestrin Helper) Created PreventSystemSleep "Hide too" 00:00:00)"),
          assertion("2026-07-03 06:00:00 +0200", R"(PID 999(Brightwell) Created PreventSystemSleep "Ours" 00:00:00)")},
         kWindowStart, kWindowEnd, kNight,
         {{"Kestrin", 21610, "Hide"}, {"Kestrin Helper", 18010, "Hide too"}, {"Keep Awake (Brightwell)", 3610, "Ours"}},
         0},
        {"our own and another's assertion of one name stay apart",
         {assertion("2026-07-03 05:00:00 +0200", R"(PID 4242(Kestrin) Created PreventSystemSleep "x" 00:00:00)"),
          assertion("2026-07-03 06:00:00 +0200", R"(PID 999(Kestrin) Created PreventSystemSleep "x" 00:00:00)")},
         kWindowStart, kWindowEnd, kNight, {{"Kestrin", 7210, "x"}, {"Keep Awake (Brightwell)", 3610, "x"}}, 0},
    };
    for (const ParseCase& c : cases) {
        const auto result = SleepDrainDetective::parsePmsetLog(c.lines.join('\n'), c.windowStart, c.windowEnd,
                                                               c.cap, kLoggingPid);
        // An expectation and not an assertion, so one wrong case does not keep the later ones from
        // running.
        EXPECT_EQ(result.culprits.size(), c.culprits.size()) << c.name;
        // Stops at the shorter list: a difference in length is already reported above, and going
        // on would read past the end.
        for (qsizetype i = 0; i < std::min(result.culprits.size(), c.culprits.size()); ++i) {
            EXPECT_EQ(result.culprits[i].name, c.culprits[i].name) << c.name << " #" << i;
            EXPECT_NEAR(result.culprits[i].heldSeconds, c.culprits[i].heldSeconds, 1e-6) << c.name << " #" << i;
            EXPECT_EQ(result.culprits[i].assertion, c.culprits[i].assertion) << c.name << " #" << i;
        }
        EXPECT_EQ(result.darkWakes, c.darkWakes) << c.name;
    }
}

TEST(PowerLogAnalysis, FriendlyNames) {
    ScopedLocale english(kEnglish);
    // The whole name has to match, so coreaudiod2 comes back unchanged like any name without an
    // entry. Kestrin does too: the program's own label depends on the pid, which this function
    // does not get.
    const std::pair<const char*, const char*> cases[] = {
        {"Kestrin", "Kestrin"},
        {"kestrin", "kestrin"},
        {"coreaudiod", "Audio playback (coreaudiod)"},
        {"coreaudiod2", "coreaudiod2"},
        {"AddressBookSourceSync", "Contacts sync"},
        {"bird", "iCloud Drive sync"},
        {"apsd", "Push notifications"},
        {"sharingd", "Handoff / AirDrop"},
        {"Google Chrome", "Google Chrome"},
    };
    for (const auto& [process, name] : cases) EXPECT_EQ(SleepDrainDetective::friendlyName(process), name) << process;
}

TEST(PowerLogAnalysis, OurOwnNameIsNeverTranslated) {
    Localization::setLanguage("de");
    const auto result =
        SleepDrainDetective::parsePmsetLog(kLogA.join('\n'), kSleepAt, kWakeAt, kNight, kLoggingPid);
    ASSERT_EQ(result.culprits.size(), 2);
    // Second because its 3600 s come after Chrome's 11100 s.
    EXPECT_EQ(result.culprits[1].name, "Keep Awake (Brightwell)");
    // Shows that German is really in force, without which the untranslated name above would prove
    // nothing.
    EXPECT_EQ(SleepDrainDetective::friendlyName("coreaudiod"), "Audiowiedergabe (coreaudiod)");
    Localization::setLanguage({});
}

TEST(SleepDrainDuration, WholeMinutesAtLeastOne) {
    // Minutes are cut down, so 119 s is 1m, and 11100 s is 185 minutes or 3h 5m. Zero, negative
    // values and NaN give the least, 1m. Huge and infinite ones stop at 16666666666h 40m, which is
    // 10^12 minutes; a limit is needed because converting a double too large for the integer type
    // is undefined in C++.
    const std::pair<double, const char*> cases[] = {
        {0, "1m"},
        {119, "1m"},
        {120, "2m"},
        {3599, "59m"},
        {3600, "1h 0m"},
        {11100, "3h 5m"},
        {21600, "6h 0m"},
        {-600, "1m"},
        {std::numeric_limits<double>::quiet_NaN(), "1m"},
        {-std::numeric_limits<double>::infinity(), "1m"},
        {std::numeric_limits<double>::infinity(), "16666666666h 40m"},
        {1e300, "16666666666h 40m"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(SleepDrainDetective::durationText(seconds), text) << seconds;
}

}  // namespace
