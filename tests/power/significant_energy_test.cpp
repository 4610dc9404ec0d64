/*
 * Follows the way from a text of pids and power values to the short list of applications that use
 * the most. parseTop reads the rows, the executable path or else the owner gives each process an
 * application, and measure adds up the power per application and keeps the highest. TableProcesses
 * serves measure as both of its sources, writing its table out as text so that the parsing is
 * exercised too. The last test puts the Linux readers on a fake /proc in front of the same
 * measure.
 */
#include "platform/fake_proc.h"
#include "platform/fake_windows.h"
#include "platform/linux/linux_process_power.h"
#include "platform/process_owners.h"
#include "platform/process_power.h"
#include "power/significant_energy.h"
#include "qt_printers.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

using Row = SignificantEnergy::Row;

TEST(SignificantEnergyParseTop, RowsAfterTheLastHeader) {
    struct Case {
        const char* name;
        const char* text;
        QList<Row> rows;
    };
    // A header discards the rows before it, so the last sample is the one that counts. Rows are
    // read by position whatever the header lists between its columns: the first field is the pid,
    // the second the power, and the rest is ignored. The pid has to be a whole decimal number that
    // fits 32 signed bits, so 2147483647 is kept and 2147483648 dropped. A bad line is skipped
    // without ending the list.
    const Case cases[] = {
        {"the process list", "Processes: 512 total\nPID    POWER\n553 47.6\n597 12.3\nbad line\n",
         {{553, 47.6}, {597, 12.3}}},
        {"two samples: the second one's rows", "PID POWER\n1 99.0\n2 98.0\nPID POWER\n3 1.5\n", {{3, 1.5}}},
        {"a header in any case, among other columns", "  pid\tcommand power\n7\t0.5\n", {{7, 0.5}}},
        {"signs on the pid", "PID POWER\n+12 1.0\n-3 2.5\n", {{12, 1.0}, {-3, 2.5}}},
        {"tabs and runs of spaces", "PID POWER\n\t 42 \t  3.25   extra\n", {{42, 3.25}}},
        {"garbage skipped one line at a time",
         "PID POWER\nabc 1.0\n12 x\n12\n1.5 3\n0x10 2\n2147483648 4.0\n-2147483649 4.0\n2147483647 4.0\n\n",
         {{2147483647, 4.0}}},
        {"no header", "553 47.6\n597 12.3\n", {}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SignificantEnergy::parseTop(c.text), c.rows) << c.name;
    // Runs of blanks and those at the ends give no empty fields, so the position of a field can be
    // relied on.
    EXPECT_EQ(SignificantEnergy::splitFields(" a\t\tb  c "), (QStringList{"a", "b", "c"}));
}

TEST(SignificantEnergyAppName, TheOutermostBundleOrTheSimulator) {
    struct Case {
        const char* path;
        std::optional<QString> name;
    };
    // The first bundle in the path wins, so Chrome's nested helper counts as Google Chrome. A
    // simulator path is recognised before that, or SpringBoard.app would be listed as an
    // application of its own. The suffix may also end the path, as in /opt/Tool.app.
    const Case cases[] = {
        {"/Applications/Firefox.app/Contents/MacOS/plugin-container", "Firefox"},
        {"/Applications/Google Chrome.app/Contents/Frameworks/Chrome.framework/Helpers/Google Chrome Helper.app/"
         "Contents/MacOS/Google Chrome Helper",
         "Google Chrome"},
        {"/usr/libexec/corespeechd", std::nullopt},
        {"/System/Library/PrivateFrameworks/SkyLight.framework/Resources/WindowServer", std::nullopt},
        {"/Library/Developer/CoreSimulator/Volumes/iOS_21A/.../RuntimeRoot/System/Library/CoreServices/"
         "SpringBoard.app/SpringBoard",
         "Simulator"},
        {"/Library/Developer/CoreSimulator/Volumes/iOS_21A/.../AegirProxyApp.app/PlugIns/AegirPoster.appex/AegirPoster",
         "Simulator"},
        {"/Applications/Shouting.APP/Contents/MacOS/x", std::nullopt},  // the suffix is case-sensitive
        {"/opt/Tool.app", "Tool"},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SignificantEnergy::appName(c.path), c.name) << c.path;
}

// The process list and the paths of a table of processes.
class TableProcesses final : public ProcessPower, public ProcessOwners {
public:
    struct Process {
        qint32 pid;
        double power;
        // Empty for a process whose path cannot be read; measure then leaves the process out even
        // if it has an owner.
        std::optional<QString> path;
        std::optional<QString> owner = std::nullopt;
    };
    explicit TableProcesses(QList<Process> processes) : processes_(std::move(processes)) {}

    std::optional<QByteArray> processList(double) override {
        QByteArray text = "PID    POWER\n";
        // QByteArray::number writes a double with six significant digits, enough to carry the
        // powers in these tables unchanged.
        for (const Process& p : processes_) text += QByteArray::number(p.pid) + " " + QByteArray::number(p.power) + "\n";
        return text;
    }
    std::optional<QString> executablePath(qint32 pid) override { return find(pid).path; }
    std::optional<QString> owningApplication(qint32 pid) override { return find(pid).owner; }

private:
    // Returns a copy, and for a pid outside the table an entry without path or owner, so both
    // lookups above can read a field without checking.
    Process find(qint32 pid) const {
        for (const Process& p : processes_) {
            if (p.pid == pid) return p;
        }
        return {pid, 0, std::nullopt};
    }
    QList<Process> processes_;
};

QString bundle(const char* name) {
    return QString("/Applications/%1.app/Contents/MacOS/%1").arg(name);
}

TEST(SignificantEnergyMeasure, SumsPerApplicationAboveTheFloor) {
    constexpr qint64 kOwnPid = 99;
    using P = TableProcesses::Process;
    struct Case {
        const char* name;
        QList<P> processes;
        QList<EnergyUser> users;
    };
    // Two limits apply. A single process has to be above 0.3, so 1.0 + 0.7 + 0.3 makes just 1.7
    // and the application is missing, while 0.31 makes it 2.01. The sum has to reach 2.0, with 2.0
    // itself included. The owner is asked for a path outside a bundle, which joins the two firefox
    // processes to 3 + 1.5 = 4.5. The program's own names are left out whether they come from the
    // bundle or from the owner.
    const Case cases[] = {
        {"a process at exactly 0.3 counts for nothing",
         {{1, 1.0, bundle("Maps")}, {2, 0.7, bundle("Maps")}, {3, 0.3, bundle("Maps")}},
         {}},
        {"1.0, 0.7 and 0.31 of one bundle make 2.01",
         {{1, 1.0, bundle("Maps")}, {2, 0.7, bundle("Maps")}, {3, 0.31, bundle("Maps")}},
         {{"Maps", "Maps", 2.01}}},
        {"a sum of exactly 2.0 is listed, 1.99 is not",
         {{1, 2.0, bundle("Notes")}, {2, 1.99, bundle("Music")}},
         {{"Notes", "Notes", 2.0}}},
        {"five applications: the three highest",
         {{1, 3, bundle("A")}, {2, 9, bundle("B")}, {3, 5, bundle("C")}, {4, 7, bundle("D")}, {5, 4, bundle("E")}},
         {{"B", "B", 9}, {"D", "D", 7}, {"C", "C", 5}}},
        {"equal sums keep the order first seen",
         {{1, 4, bundle("First")}, {2, 4, bundle("Second")}},
         {{"First", "First", 4}, {"Second", "Second", 4}}},
        {"the program's own pid and names are left out",
         {{kOwnPid, 50, bundle("Maps")}, {2, 30, bundle("Brightwell")}, {3, 30, "/opt/Kestrin.app/kestrin"}},
         {}},
        {"no path, or a path of no application and no owner: nothing",
         {{1, 30, std::nullopt, "Mail"}, {2, 30, "/usr/libexec/corespeechd"}},
         {}},
        {"the owner names a process outside a bundle",
         {{1, 3, "/usr/lib/firefox/firefox", "Firefox"}, {2, 1.5, "/usr/lib/firefox/firefox-bin", "Firefox"},
          {3, 8, "/usr/bin/kestrin", "Brightwell"}},
         {{"Firefox", "Firefox", 4.5}}},
    };
    for (const Case& c : cases) {
        TableProcesses table(c.processes);
        const QList<EnergyUser> users = SignificantEnergy::measure(kOwnPid, SignificantEnergy::kFloor,
                                                                   SignificantEnergy::kMaxApps, table, table);
        // Has to stop the test on a difference, because the loop below indexes both lists by the
        // length of one.
        ASSERT_EQ(users.size(), c.users.size()) << c.name;
        for (qsizetype i = 0; i < users.size(); ++i) {
            EXPECT_EQ(users[i].name, c.users[i].name) << c.name;
            EXPECT_EQ(users[i].id, users[i].name) << c.name;
            // The sums are made of doubles such as 0.7 and 0.31 that have no exact binary form, so
            // they are compared with a tolerance.
            EXPECT_NEAR(users[i].impact, c.users[i].impact, 1e-9) << c.name;
        }
    }
}

TEST(SignificantEnergyMeasure, NoUsableOutputMeasuresNothing) {
    // Every pid resolves to Maps here, so an empty result can come only from the bytes.
    struct Output final : ProcessPower, ProcessOwners {
        std::optional<QByteArray> bytes;
        std::optional<QByteArray> processList(double) override { return bytes; }
        std::optional<QString> executablePath(qint32) override { return bundle("Maps"); }
        std::optional<QString> owningApplication(qint32) override { return std::nullopt; }
    } output;
    // First no output at all, then a good row of 9.0 followed by the bytes ff fe, which cannot
    // occur in UTF-8. The whole text is refused, not just the line that cannot be decoded.
    for (const std::optional<QByteArray>& bytes :
         {std::optional<QByteArray>(), std::optional<QByteArray>("PID POWER\n5 9.0\n\xff\xfe\n")}) {
        output.bytes = bytes;
        EXPECT_TRUE(SignificantEnergy::measure(1, 2.0, 3, output, output).isEmpty());
    }
    output.bytes = "PID POWER\n5 9.0\n";
    EXPECT_EQ(SignificantEnergy::measure(1, 2.0, 3, output, output).size(), 1) << "the same list, decodable";
}

// The Linux backends on a fake /proc: the busy time between two readings, owners by unit.
TEST(SignificantEnergyOnLinux, HelpersCountTowardTheirApplicationAndDaemonsNowhere) {
    const QString slice = "/user.slice/user-1000.slice/user@1000.service/app.slice/";
    FakeProc fake;
    fake.setClock(1000, 10000);
    fake.desktopFile("org.gnome.TextEditor", "Name=Text Editor\n");
    fake.desktopFile("org.gnome.Evolution-alarm-notify", "Name=Alarms\nNoDisplay=true\n");
    // The length is given because the text contains a zero byte: ten characters and the NUL that
    // ends an entry in /proc's environ make 11. Without it the constructor would stop before the
    // NUL.
    const QByteArray display("DISPLAY=:0\0", 11);
    fake.add({100, "gnome-text-edit", 1000, slice + "app-gnome-org.gnome.TextEditor-4800.scope", 500, 4000, display});
    // In the same scope as the editor, which is what joins the helper's power to it although its
    // executable has another name.
    fake.add({101, "spell-helper", 1000, slice + "app-gnome-org.gnome.TextEditor-4800.scope", 520, 1000, display});
    fake.add({200, "tracker-miner", 1000, "/system.slice/tracker.service", 20, 9000, display});
    // systemd writes a hyphen inside a unit's name as \x2d, so the name has to be unescaped before
    // it matches the desktop file added above.
    fake.add({300, "evolution-alarm", 1000, slice + "app-gnome-org.gnome.Evolution\\x2dalarm\\x2dnotify-4900.scope",
              30, 100, display});
    fake.executable(100, "/usr/bin/gnome-text-editor");
    fake.executable(101, "/usr/libexec/spell-helper");
    fake.executable(200, "/usr/libexec/tracker-miner-fs-3");
    fake.executable(300, "/usr/libexec/evolution-alarm-notify");

    const LinuxTopProcess reader(fake.proc(), std::chrono::milliseconds(0));
    // Has to be read before the counters move, since the list is made from the difference between
    // two readings.
    const LinuxTopProcess::Readings before = reader.read();
    fake.setCpu(100, 4150);  // 150 ticks in 2 s: 75 % of one processor at 100 ticks a second
    fake.setCpu(101, 1020);
    // 500 ticks here and 90 for the next process are 250 % and 45 %, far above the floor. If they
    // are missing from the result, it is because of who owns them and not for want of power.
    fake.setCpu(200, 9500);
    fake.setCpu(300, 190);
    // Scaled so that the result is the same for any tick rate. At 100 ticks a second this is 2 s;
    // at 250 it is 0.8 s, in which 150 ticks, or 0.6 s, are again 75 %.
    const double seconds = 2.0 * 100 / ProcFiles::ticksPerSecond();
    const QByteArray text = LinuxProcessPower::list(before, reader.read(), seconds);

    struct ListedText final : ProcessPower {
        QByteArray text;
        std::optional<QByteArray> processList(double) override { return text; }
    } power;
    power.text = text;
    FakeWindows windows;
    LinuxProcessOwners owners({fake.proc(), 1000, 0, {fake.applications()}, SessionDisplay::of(":0", {})}, windows);
    const QList<EnergyUser> users = SignificantEnergy::measure(1, 2.0, 3, power, owners);
    ASSERT_EQ(users.size(), 1) << text.toStdString();
    EXPECT_EQ(users[0].name, "Text Editor");
    // The editor's 150 ticks of 200 give 75 and the helper's 20 give 10, added under the name from
    // the desktop file.
    EXPECT_NEAR(users[0].impact, 75.0 + 10.0, 1e-9);
}

}  // namespace
