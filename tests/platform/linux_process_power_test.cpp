#include "platform/linux/linux_process_power.h"

#include "fake_proc.h"
#include "fake_windows.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(LinuxProcessPower, ListsTheBusiestFirstAndLeavesOutIdleAndReusedPids) {
    using Readings = LinuxTopProcess::Readings;
    const quint64 second = static_cast<quint64>(ProcFiles::ticksPerSecond());
    const Readings before = {{1, {"a", 10, 0}}, {2, {"b", 10, 0}}, {3, {"c", 10, 0}}, {4, {"d", 10, 0}}};
    const Readings after = {{1, {"a", 10, second / 4}},
                            {2, {"b", 10, second}},
                            {3, {"c", 10, 0}},
                            {4, {"d", 99, second}},  // another process under the same pid
                            {5, {"e", 50, second}}};
    EXPECT_EQ(LinuxProcessPower::list(before, after, 1.0), "PID    POWER\n2 100.0\n1 25.0\n");
    EXPECT_EQ(LinuxProcessPower::list(before, after, 1.0, 1), "PID    POWER\n2 100.0\n");
    EXPECT_EQ(LinuxProcessPower::list(before, after, 0.0), "PID    POWER\n");
}

TEST(LinuxProcessOwners, ExecutablesAndOwnersByTheApplicationRules) {
    const QString slice = "/user.slice/user-1000.slice/user@1000.service/app.slice/";
    FakeProc fake;
    fake.setClock(1000, 1000);
    fake.desktopFile("org.gnome.TextEditor", "Name=Text Editor\nName[de]=Texteditor\n");
    fake.desktopFile("org.gnome.Evolution-alarm-notify", "Name=Alarms\nNoDisplay=true\n");
    const QByteArray display("DISPLAY=:0\0", 11);
    fake.add({100, "spell-helper", 1000, slice + "app-gnome-org.gnome.TextEditor-4800.scope", 20, 0, display});
    fake.add({110, "unnamed", 1000, slice + "app-gnome-org.example.Unlisted-4900.scope", 20, 0, display});
    fake.add({120, "evolution-alarm", 1000, slice + "app-gnome-org.gnome.Evolution\\x2dalarm\\x2dnotify-5000.scope",
              20, 0, display});
    fake.add({130, "bash", 1000, slice + "vte-spawn-0a1b.scope", 20, 0, display});
    fake.add({140, "cupsd", 0, "/system.slice/cups.service", 20, 0});
    fake.executable(100, "/usr/libexec/spell-helper");
    FakeWindows windows;
    LinuxProcessOwners owners({fake.proc(), 1000, 0, {fake.applications()}, SessionDisplay::of(":0", {})}, windows);

    EXPECT_EQ(owners.executablePath(100), "/usr/libexec/spell-helper");
    EXPECT_FALSE(owners.executablePath(140).has_value()) << "no link to read";
    EXPECT_FALSE(owners.executablePath(999).has_value()) << "an ended process";

    struct Case {
        qint32 pid;
        std::optional<QString> owner;
    };
    const Case cases[] = {
        {100, "Text Editor"},          // the unit's desktop entry
        {110, std::nullopt},           // a unit without a desktop entry (nor a window)
        {120, std::nullopt},           // a helper hidden from menus
        {130, std::nullopt},           // a terminal's shell belongs to no application
        {140, std::nullopt},           // a daemon
        {999, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(owners.owningApplication(c.pid), c.owner) << c.pid;
}

// The energy poll asks for the owners of the same busy processes every time: a process keeps the
// owner it was first found with, and only a process that started since the last look makes
// another one.
TEST(LinuxProcessOwners, AProcessIsLookedUpOnceForItsLife) {
    const QString slice = "/user.slice/user-1000.slice/user@1000.service/app.slice/";
    const QString editor = slice + "app-gnome-org.gnome.TextEditor-4800.scope";
    const QByteArray display("DISPLAY=:0\0", 11);
    FakeProc fake;
    fake.setClock(1000, 1000);
    fake.desktopFile("org.gnome.TextEditor", "Name=Text Editor\n");
    fake.add({100, "text-editor", 1000, editor, 20, 0, display});
    fake.add({140, "cupsd", 0, "/system.slice/cups.service", 20, 0});
    FakeWindows windows;
    LinuxProcessOwners owners({fake.proc(), 1000, 0, {fake.applications()}, SessionDisplay::of(":0", {})}, windows);

    EXPECT_EQ(owners.owningApplication(100), "Text Editor");
    EXPECT_EQ(owners.owningApplication(140), std::nullopt);
    EXPECT_EQ(owners.sessionLooks(), 1) << "one look serves a measurement's rows";

    // The same processes at the next polls: their files are not read again.
    fake.add({100, "text-editor", 1000, slice + "vte-spawn-0a1b.scope", 20, 0, display});
    EXPECT_EQ(owners.owningApplication(100), "Text Editor");
    EXPECT_EQ(owners.owningApplication(140), std::nullopt);
    EXPECT_EQ(owners.sessionLooks(), 1);

    // A process that started since the look, and a pid taken by another process: looked up.
    fake.setClock(1010, 1000);
    fake.add({150, "text-editor", 1000, editor, 1005, 0, display});
    EXPECT_EQ(owners.owningApplication(150), "Text Editor");
    EXPECT_EQ(owners.sessionLooks(), 2);
    fake.setClock(1020, 1000);
    fake.add({140, "text-editor", 1000, editor, 1015, 0, display});
    EXPECT_EQ(owners.owningApplication(140), "Text Editor");
    EXPECT_EQ(owners.sessionLooks(), 3);
    EXPECT_EQ(owners.owningApplication(999), std::nullopt) << "an ended process";
    EXPECT_EQ(owners.sessionLooks(), 3);
}

}  // namespace
