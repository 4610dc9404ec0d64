#include "platform/linux/linux_process_power.h"
#include "platform/linux/linux_running_apps.h"
#include "platform/linux/x11_window_list.h"

#include "fake_proc.h"
#include "fake_windows.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr quint32 kUser = 1000;
constexpr double kJoulesPerWh = 3600.0;
const QString kAppSlice = "/user.slice/user-1000.slice/user@1000.service/app.slice/";
const QByteArray kOnDisplay("DISPLAY=:0\0", 11);

SessionApplications::Context session(const FakeProc& fake, qint32 ownPid = 0) {
    return {fake.proc(), kUser, ownPid, {fake.applications()}, SessionDisplay::of(":0", {})};
}

class LinuxRunningAppsTest : public ::testing::Test {
protected:
    LinuxRunningAppsTest() {
        fake.desktopFile("firefox", "Name=Firefox\nName[de]=Feuerfuchs\n");
        fake.desktopFile("org.gnome.TextEditor", "Name=Text Editor\n");
        fake.desktopFile("org.gnome.Evolution-alarm-notify", "Name=Alarms\nNoDisplay=true\n");
        fake.setClock(1000, 10000);
        fake.add({100, "firefox", kUser, kAppSlice + "app-gnome-firefox-4711.scope", 500, 4000, kOnDisplay});
        fake.add({101, "Isolated Web Co", kUser, kAppSlice + "app-gnome-firefox-4711.scope", 520, 1000, kOnDisplay});
        fake.add({200, "gnome-text-edit", kUser, kAppSlice + "app-gnome-org.gnome.TextEditor-4800.scope", 600,
                  50, kOnDisplay});
        fake.add({300, "evolution-alarm", kUser,
                  kAppSlice + "app-gnome-org.gnome.Evolution\\x2dalarm\\x2dnotify-4900.scope", 100, 10, kOnDisplay});
        fake.add({400, "gnome-shell", kUser,
                  "/user.slice/user-1000.slice/user@1000.service/session.slice/x.service", 5, 90000,
                  "DISPLAY=:0"});
        // Another user's application on this very display: only the owner rule keeps it out.
        fake.add({500, "firefox", 2000,
                  "/user.slice/user-2000.slice/user@2000.service/app.slice/app-firefox-1.scope", 5, 90000,
                  kOnDisplay});
    }

    LinuxRunningApps apps() { return LinuxRunningApps(session(fake), noWindows, fake.sys()); }

    FakeProc fake;
    FakeWindows noWindows;
};

TEST_F(LinuxRunningAppsTest, TwoApplicationsOneIdleShareThePackageEnergy) {
    // The package zone, its sub-zone and the same package through MMIO: counted once.
    fake.zone("intel-rapl:0", "package-0", 1'000'000, 262'143'328'850);
    fake.zone("intel-rapl:0:0", "core", 900'000, 262'143'328'850);
    fake.zone("intel-rapl-mmio:0", "package-0", 1'000'000, 262'143'328'850);
    LinuxRunningApps running = apps();

    const QList<RunningApp> first = running.sample(std::nullopt);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].pid, 100);
    EXPECT_EQ(first[0].name, "Firefox");
    EXPECT_EQ(first[0].launched, Date::fromUnixSeconds(FakeProc::kBootTime + 500));
    EXPECT_EQ(first[0].energyWh, 0.0);
    EXPECT_EQ(first[1].name, "Text Editor");

    fake.setClock(1060, 10600);
    fake.setCpu(100, 4200);
    fake.setCpu(101, 1100);  // the application is both of its processes: 300 of 600 busy ticks
    fake.setCpu(400, 90300);
    fake.zone("intel-rapl:0", "package-0", 37'000'000, 262'143'328'850);
    fake.zone("intel-rapl:0:0", "core", 30'000'000, 262'143'328'850);
    fake.zone("intel-rapl-mmio:0", "package-0", 37'000'000, 262'143'328'850);

    const QList<RunningApp> second = running.sample(5.0);  // a counter wins over the battery's power
    ASSERT_EQ(second.size(), 2);
    EXPECT_NEAR(*second[0].energyWh, 36.0 * 300 / 600 / kJoulesPerWh, 1e-12);
    EXPECT_EQ(second[1].energyWh, 0.0);
}

TEST_F(LinuxRunningAppsTest, ACounterThatWrappedCountsAcrossTheWrap) {
    constexpr quint64 kRange = 262'143'328'850;
    fake.zone("intel-rapl:0", "package-0", kRange - 1'000'000, kRange);
    LinuxRunningApps running = apps();
    running.sample(std::nullopt);

    fake.setClock(1060, 10300);
    fake.setCpu(100, 4300);
    fake.zone("intel-rapl:0", "package-0", 2'000'000, kRange);
    const QList<RunningApp> second = running.sample(std::nullopt);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NEAR(*second[0].energyWh, 3.0 / kJoulesPerWh, 1e-12);
}

TEST_F(LinuxRunningAppsTest, WithoutAReadableCounterTheBatteryPowerIsSharedOut) {
    fake.zone("intel-rapl:0", "package-0", std::nullopt, 262'143'328'850);
    LinuxRunningApps running = apps();
    running.sample(10.0);

    fake.setClock(1060, 10600);
    fake.setCpu(100, 4300);
    QList<RunningApp> second = running.sample(10.0);
    EXPECT_NEAR(*second[0].energyWh, 10.0 * 60 * 300 / 600 / kJoulesPerWh, 1e-12);

    fake.setClock(1120, 11200);
    fake.setCpu(100, 4600);
    const QList<RunningApp> plugged = running.sample(std::nullopt);  // nothing to share out
    EXPECT_EQ(plugged[0].energyWh, second[0].energyWh);
}

TEST_F(LinuxRunningAppsTest, AnApplicationStartedBetweenSamplesIsChargedOnlyFromItsLaunch) {
    LinuxRunningApps running = apps();
    running.sample(10.0);

    fake.setClock(1060, 10300);
    fake.setCpu(100, 4180);
    fake.desktopFile("gedit", "Name=gedit\n");
    fake.desktopFile("oldtool", "Name=Old Tool\n");
    fake.add({600, "gedit", kUser, kAppSlice + "app-gnome-gedit-5000.scope", 1010, 120, kOnDisplay});
    // Newly visible but running since before the previous sample: a baseline, not a charge.
    fake.add({700, "old-tool", kUser, kAppSlice + "app-gnome-oldtool-5100.scope", 900, 5000, kOnDisplay});
    const QList<RunningApp> second = running.sample(10.0);

    ASSERT_EQ(second.size(), 4);
    const double joules = 10.0 * 60;
    EXPECT_NEAR(*second[0].energyWh, joules * 180 / 300 / kJoulesPerWh, 1e-12);
    EXPECT_EQ(second[2].pid, 600);
    EXPECT_EQ(second[2].name, "gedit");
    EXPECT_NEAR(*second[2].energyWh, joules * 120 / 300 / kJoulesPerWh, 1e-12);
    EXPECT_EQ(second[3].pid, 700);
    EXPECT_EQ(second[3].energyWh, 0.0);
}

// A desktop's processes as the window manager and the process table show them: only what the user
// sees as applications is listed, under their desktop names, and the energy card's owners are the
// same applications.
TEST(LinuxRunningAppsRules, OnlyApplicationsOfThisDisplayAreListedUnderTheirDesktopNames) {
    struct Case {
        const char* name;
        bool units;           // the desktop starts applications in systemd units
        bool windowList;      // false: a Wayland session without XWayland
        QStringList expected;
    };
    const Case cases[] = {
        {"launched files and windows", false, true, {"Notes", "Sketch", "XTerm — ~/src", "XTerm — htop"}},
        {"units and windows", true, true, {"Notes", "Sketch", "XTerm — ~/src", "XTerm — htop"}},
        {"units without a window list", true, false, {"Notes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProc fake;
        fake.setClock(1000, 1000);
        fake.desktopFile("org.example.Notes", "Name=Notes\nName[de]=Notizen\nIcon=org.example.Notes\n");
        fake.desktopFile("org.example.Sketch", "Name=Sketch\nIcon=sketch\nExec=sketch %U\nStartupWMClass=Sketchpad\n");
        fake.desktopFile("notifyd", "Name=Notifications\nNoDisplay=true\n");
        fake.desktopFile("xfce4-panel", "Name=Panel\n");
        // An entry of the same program that is no match: the window's class wins over the executable.
        fake.desktopFile("sketch-viewer", "Name=Sketch Viewer\nExec=sketch-bin --view\n");
        const QString apps = fake.applications();
        const auto launched = [&](const QString& file, qint32 pid, const QByteArray& display = "DISPLAY=:0") {
            return QByteArrayList{"GIO_LAUNCHED_DESKTOP_FILE=" + file.toUtf8(),
                                  "GIO_LAUNCHED_DESKTOP_FILE_PID=" + QByteArray::number(pid), display}
                .join('\0');
        };
        const QString login = "/user.slice/user-1000.slice/session-2.scope";
        const auto unit = [&](const QString& name) { return c.units ? kAppSlice + name : login; };
        const auto started = [&](const QString& file, qint32 pid, const QByteArray& display = "DISPLAY=:0") {
            return c.units ? QByteArray(display + '\0') : launched(file, pid, display);
        };

        // The session, its window manager and panel (launched from its desktop file), a shell
        // with a sleep, a daemon (a menu-hidden entry's), another display's application and the
        // program itself: none is listed.
        fake.add({10, "xfce4-session", kUser, login, 5, 0, kOnDisplay});
        fake.add({20, "xfwm4", kUser, login, 6, 0, kOnDisplay, 0, 0, 10});
        const QByteArray panel = c.units ? kOnDisplay : launched(apps + "/xfce4-panel.desktop", 30);
        fake.add({30, "xfce4-panel", kUser, login, 7, 0, panel, 0, 0, 10});
        fake.add({31, "wrapper-2.0", kUser, login, 8, 0, panel, 0, 0, 30});
        fake.add({40, "bash", kUser, login, 9, 0, kOnDisplay, 0, 0, 10});
        fake.add({41, "sleep", kUser, login, 9, 0, kOnDisplay, 0, 0, 40});
        fake.add({42, "dbus-daemon", kUser, "/user.slice/user-1000.slice/user@1000.service/dbus.service", 4, 0,
                  kOnDisplay});
        fake.add({43, "xfce4-notifyd", kUser, unit("app-notifyd-43.scope"), 9, 0,
                  started(apps + "/notifyd.desktop", 43), 0, 0, 10});
        fake.add({50, "notes", kUser, unit("app-org.example.Notes-50.scope"), 9, 0,
                  started(apps + "/org.example.Notes.desktop", 50, "DISPLAY=:1"), 0, 0, 1});
        fake.add({60, "kestrin", kUser, unit("app-org.example.Kestrin-60.scope"), 9, 0, kOnDisplay, 0, 0, 10});
        fake.add({61, "kestrin-helper", kUser, unit("app-org.example.Kestrin-60.scope"), 9, 0, kOnDisplay, 0, 0,
                  60});
        // The two applications: one launched from its desktop file, with a helper; one started from
        // the window manager's menu and known by its window.
        fake.add({70, "notes", kUser, unit("app-org.example.Notes-70.scope"), 20, 0,
                  started(apps + "/org.example.Notes.desktop", 70), 0, 0, 1});
        fake.add({71, "notes-indexer", kUser, unit("app-org.example.Notes-70.scope"), 21, 0,
                  started(apps + "/org.example.Notes.desktop", 70), 0, 0, 70});
        fake.add({80, "sketch-bin", kUser, login, 30, 0, kOnDisplay, 0, 0, 20});
        fake.add({81, "sketch-render", kUser, login, 31, 0, kOnDisplay, 0, 0, 80});
        // Two terminals of one program, told apart by their windows' titles.
        fake.add({90, "xterm", kUser, login, 40, 0, kOnDisplay, 0, 0, 20});
        fake.add({91, "xterm", kUser, login, 41, 0, kOnDisplay, 0, 0, 20});
        for (const qint32 pid : {10, 20, 30, 31, 40, 41, 42, 43, 50, 60, 61, 70, 71, 80, 81, 90, 91})
            fake.executable(pid, QString("/usr/bin/process-%1").arg(pid));

        FakeWindows windows;
        if (c.windowList) {
            windows.listing =
                WindowListing{{{1, 70, "Notes", "notes"},
                               {2, 80, "Sketchpad", "sketch-bin"},
                               {3, 80, "Sketchpad", "sketch-bin", ListedWindow::Kind::Dialog},
                               {4, 30, "Xfce4-panel", "xfce4-panel", ListedWindow::Kind::Dock},
                               {5, 20, "Xfwm4", "xfwm4"},  // the window switcher
                               {6, 60, "Kestrin", "kestrin"},
                               {7, 43, "Xfce4-notifyd", "xfce4-notifyd", ListedWindow::Kind::Other},
                               {8, 40, "Bash", "bash", ListedWindow::Kind::Normal, true},
                               {9, 90, "XTerm", "xterm", ListedWindow::Kind::Normal, false, "~/src"},
                               {10, 91, "XTerm", "xterm", ListedWindow::Kind::Normal, false, "htop"}},
                              20};
        }
        LinuxRunningApps running(session(fake, 60), windows, fake.sys());
        QStringList names;
        QList<qint32> pids;
        for (const RunningApp& app : running.sample(std::nullopt)) {
            names.append(app.name);
            pids.append(app.pid);
        }
        EXPECT_EQ(names, c.expected);
        EXPECT_EQ(pids, (c.windowList ? QList<qint32>{70, 80, 90, 91} : QList<qint32>{70}));

        // The energy card's owners: the same applications, each with its helper, and nothing else.
        LinuxProcessOwners owners(session(fake, 60), windows);
        QHash<qint32, QString> owned;
        for (const qint32 pid : {10, 20, 30, 31, 40, 41, 42, 43, 50, 60, 61, 70, 71, 80, 81, 90, 91}) {
            if (auto owner = owners.owningApplication(pid)) owned.insert(pid, *owner);
        }
        QHash<qint32, QString> expectedOwners = {{70, "Notes"}, {71, "Notes"}};
        if (c.windowList)
            expectedOwners.insert(
                {{80, "Sketch"}, {81, "Sketch"}, {90, "XTerm — ~/src"}, {91, "XTerm — htop"}});
        EXPECT_EQ(owned, expectedOwners);
    }
}

// A process's environment is read once: at later looks the same process keeps the display it was
// found on, even with its environment file rewritten. A pid given to a later process, or a process
// that ran another program (and so took its name), is read anew.
TEST(SessionApplicationsTest, AProcesssEnvironmentIsReadOncePerProcess) {
    struct Case {
        const char* name;
        double startedAt;
        QString comm;
        QStringList expected;
    };
    const Case cases[] = {
        {"the same process", 20, "notes", {"Notes"}},
        {"the pid reused", 25, "notes", {}},
        {"another program run", 20, "notes-sync", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProc fake;
        fake.setClock(1000, 1000);
        fake.desktopFile("org.example.Notes", "Name=Notes\n");
        const QString login = "/user.slice/user-1000.slice/session-2.scope";
        const QByteArray file = fake.applications().toUtf8() + "/org.example.Notes.desktop";
        const auto launchedOn = [&](const QByteArray& display) {
            return QByteArrayList{"GIO_LAUNCHED_DESKTOP_FILE=" + file, "GIO_LAUNCHED_DESKTOP_FILE_PID=70",
                                  "DISPLAY=" + display}
                .join('\0');
        };
        fake.add({70, "notes", kUser, login, 20, 0, launchedOn(":0")});
        FakeWindows noWindows;
        SessionApplications applications(session(fake), noWindows);
        const auto names = [&] {
            QStringList found;
            for (const SessionApplications::Application& application : applications.find())
                found.append(application.name);
            return found;
        };
        ASSERT_EQ(names(), QStringList{"Notes"});

        fake.add({70, c.comm, kUser, login, c.startedAt, 0, launchedOn(":1")});
        EXPECT_EQ(names(), c.expected);
    }
}

TEST(SessionDisplay, DisplaysAndMachinesAreComparedByWhatTheyName) {
    struct Case {
        const char* display;
        QString normalized;
    };
    const Case cases[] = {
        {":0", ":0"}, {":0.1", ":0"}, {"unix:0", ":0"}, {"localhost:10.0", "localhost:10"},
        {"", ""},     {"0", ""},      {":x", ""},       {":", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SessionDisplay::normalizedX11(c.display), c.normalized) << c.display;
    const SessionDisplay mine = SessionDisplay::of(":0.0", "wayland-0");
    EXPECT_TRUE(mine.sharesWith(SessionDisplay::of("unix:0", {})));
    EXPECT_TRUE(mine.sharesWith(SessionDisplay::of({}, "wayland-0")));
    EXPECT_FALSE(mine.sharesWith(SessionDisplay::of(":1", "wayland-1")));
    EXPECT_FALSE(SessionDisplay().sharesWith(SessionDisplay())) << "no display names none in common";

    EXPECT_TRUE(X11WindowList::isThisMachine("laptop", "laptop"));
    EXPECT_TRUE(X11WindowList::isThisMachine("LAPTOP.example.org", "laptop"));
    EXPECT_TRUE(X11WindowList::isThisMachine("laptop", "laptop.local"));
    EXPECT_FALSE(X11WindowList::isThisMachine("server", "laptop"));
    EXPECT_FALSE(X11WindowList::isThisMachine("", "laptop"));
}

TEST(DesktopApplications, ApplicationIdsFromUnitNames) {
    struct Case {
        const char* unit;
        std::optional<QString> id;
    };
    const Case cases[] = {
        {"app-gnome-org.gnome.Nautilus-4711.scope", "org.gnome.Nautilus"},
        {"app-org.kde.dolphin-3c5e1a.scope", "org.kde.dolphin"},
        {"app-flatpak-org.mozilla.firefox-12345.scope", "org.mozilla.firefox"},
        {"app-gnome-org.gnome.Evolution\\x2dalarm\\x2dnotify@autostart.service",
         "org.gnome.Evolution-alarm-notify"},
        {"app-firefox@abc.service", "firefox"},
        {"session-2.scope", std::nullopt},
        {"app.slice", std::nullopt},
        {"app-dbus\\x2d:1.2\\x2dorg.a11y.Bus.slice", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopApplications::applicationId(c.unit), c.id) << c.unit;
}

TEST(DesktopApplications, DesktopEntryNamesPreferTheUsersLanguage) {
    const QByteArray entry =
        "[Desktop Entry]\nName=Files\nName[de]=Dateien\nName[de_AT]=Dateien (AT)\n"
        "[Desktop Action new]\nName=New Window\n";
    using DesktopApplications::DesktopEntry;
    EXPECT_EQ(DesktopEntry::parse(entry).name("de_AT"), "Dateien (AT)");
    EXPECT_EQ(DesktopEntry::parse(entry).name("de_DE"), "Dateien");
    EXPECT_EQ(DesktopEntry::parse(entry).name("fr_FR"), "Files");
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Action x]\nName=X\n").name("C").has_value());
}

}  // namespace

namespace {

TEST_F(LinuxRunningAppsTest, IconsFileManagerAndTheProgramsOwnEnergy) {
    fake.desktopFile("org.gnome.Nautilus", "Name=Files\nIcon=org.gnome.Nautilus\n");
    fake.desktopFile("org.kde.dolphin", "Name=Dolphin\n");
    fake.add({600, "nautilus", kUser, kAppSlice + "app-gnome-org.gnome.Nautilus-5200.scope", 700, 10, kOnDisplay});
    fake.add({700, "kestrin", kUser, "/user.slice/user-1000.slice/session-2.scope", 900, 20});
    // The first installed default wins; the user's list comes before the system's.
    QTemporaryDir lists;
    const QString user = lists.filePath("mimeapps.list");
    const QString system = lists.filePath("gnome-mimeapps.list");
    {
        QFile file(user);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Added Associations]\ninode/directory=org.kde.dolphin.desktop;\n"
                   "[Default Applications]\ninode/directory=missing.desktop;org.gnome.Nautilus.desktop;\n");
    }
    {
        QFile file(system);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Default Applications]\ninode/directory=org.kde.dolphin.desktop\n");
    }
    EXPECT_EQ(DesktopApplications::folderHandler({user, system}, {fake.applications()}),
              "org.gnome.Nautilus.desktop");
    EXPECT_EQ(DesktopApplications::folderHandler({lists.filePath("none.list"), system}, {fake.applications()}),
              "org.kde.dolphin.desktop");
    EXPECT_FALSE(DesktopApplications::folderHandler({}, {fake.applications()}).has_value());

    fake.zone("intel-rapl:0", "package-0", 1'000'000, 262'143'328'850);
    LinuxRunningApps running(session(fake, 700), noWindows, fake.sys(), {user, system});
    const QList<RunningApp> first = running.sample(std::nullopt);
    const auto files = std::find_if(first.cbegin(), first.cend(), [](const RunningApp& a) { return a.pid == 600; });
    ASSERT_NE(files, first.cend());
    EXPECT_EQ(files->name, "Files");
    EXPECT_EQ(files->iconName, "org.gnome.Nautilus");
    EXPECT_TRUE(files->isFileManager);
    EXPECT_EQ(std::count_if(first.cbegin(), first.cend(), [](const RunningApp& a) { return a.isFileManager; }), 1);
    EXPECT_TRUE(running.energyIsEstimated());

    // Before an interval with a known energy the program's own figure is unknown; then it is its share.
    ASSERT_TRUE(running.process(700).has_value());
    EXPECT_EQ(running.process(700)->name, "kestrin");
    EXPECT_EQ(running.process(700)->launched, Date::fromUnixSeconds(FakeProc::kBootTime + 900));
    EXPECT_FALSE(running.process(700)->energyWh.has_value());
    fake.setClock(1060, 10600);
    fake.setCpu(700, 80);  // 60 of 600 busy ticks
    fake.zone("intel-rapl:0", "package-0", 37'000'000, 262'143'328'850);
    running.sample(std::nullopt);
    EXPECT_NEAR(*running.process(700)->energyWh, 36.0 * 60 / 600 / kJoulesPerWh, 1e-12);
    EXPECT_FALSE(running.process(4242).has_value()) << "no such process";
    EXPECT_FALSE(running.process(400)->energyWh.has_value()) << "not followed: neither an application's nor ours";
}

}  // namespace
