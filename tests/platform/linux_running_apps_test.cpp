#include "platform/linux/linux_running_apps.h"

#include "fake_proc.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr quint32 kUser = 1000;
constexpr double kJoulesPerWh = 3600.0;
const QString kAppSlice = "/user.slice/user-1000.slice/user@1000.service/app.slice/";

class LinuxRunningAppsTest : public ::testing::Test {
protected:
    LinuxRunningAppsTest() {
        fake.desktopFile("firefox", "Name=Firefox\nName[de]=Feuerfuchs\n");
        fake.desktopFile("org.gnome.TextEditor", "Name=Text Editor\n");
        fake.desktopFile("org.gnome.Evolution-alarm-notify", "Name=Alarms\nNoDisplay=true\n");
        fake.setClock(1000, 10000);
        fake.add({100, "firefox", kUser, kAppSlice + "app-gnome-firefox-4711.scope", 500, 4000});
        fake.add({101, "Isolated Web Co", kUser, kAppSlice + "app-gnome-firefox-4711.scope", 520, 1000});
        fake.add({200, "gnome-text-edit", kUser, kAppSlice + "app-gnome-org.gnome.TextEditor-4800.scope", 600,
                  50});
        fake.add({300, "evolution-alarm", kUser,
                  kAppSlice + "app-gnome-org.gnome.Evolution\\x2dalarm\\x2dnotify-4900.scope", 100, 10});
        fake.add({400, "gnome-shell", kUser,
                  "/user.slice/user-1000.slice/user@1000.service/session.slice/x.service", 5, 90000,
                  "DISPLAY=:0"});
        fake.add({500, "firefox", 2000,
                  "/user.slice/user-2000.slice/user@2000.service/app.slice/app-firefox-1.scope", 5, 90000});
    }

    LinuxRunningApps apps() {
        return LinuxRunningApps(fake.proc(), fake.sys(), {fake.applications()}, kUser);
    }

    FakeProc fake;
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
    fake.add({600, "gedit", kUser, kAppSlice + "app-gnome-gedit-5000.scope", 1010, 120});
    // Newly visible but running since before the previous sample: a baseline, not a charge.
    fake.add({700, "old-tool", kUser, kAppSlice + "app-gnome-oldtool-5100.scope", 900, 5000});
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

TEST(LinuxRunningAppsRules, FallsBackToLaunchedDesktopFilesThenGraphicalProcesses) {
    FakeProc fake;
    fake.setClock(1000, 1000);
    fake.desktopFile("org.example.Notes", "Name=Notes\n");
    const QByteArray launched = QByteArrayList{"GIO_LAUNCHED_DESKTOP_FILE=" + fake.applications().toUtf8() +
                                                   "/org.example.Notes.desktop",
                                               "GIO_LAUNCHED_DESKTOP_FILE_PID=120", "DISPLAY=:0"}
                                    .join('\0');
    fake.add({110, "notes-helper", kUser, "/", 20, 0, launched});
    fake.add({120, "notes", kUser, "/", 30, 0, launched});
    fake.add({130, "xterm", kUser, "/", 40, 0, QByteArray("DISPLAY=:0\0", 11)});
    LinuxRunningApps marked(fake.proc(), fake.sys(), {}, kUser);
    const QList<RunningApp> apps = marked.sample(std::nullopt);
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0].pid, 120);  // the launched process, not the oldest
    EXPECT_EQ(apps[0].name, "Notes");

    FakeProc bare;
    bare.setClock(1000, 1000);
    bare.add({130, "xterm", kUser, "/", 40, 0, QByteArray("DISPLAY=:0\0", 11)});
    bare.add({140, "bash", kUser, "/", 41, 0, QByteArray("DISPLAY=:0\0", 11), 34816});
    bare.add({150, "kworker/0:1", kUser, "/", 1, 0, {}, 0, FakeProc::kKernelThreadFlag});
    const QList<RunningApp> graphical =
        LinuxRunningApps(bare.proc(), bare.sys(), {}, kUser).sample(std::nullopt);
    ASSERT_EQ(graphical.size(), 1);
    EXPECT_EQ(graphical[0].name, "xterm");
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
    fake.add({600, "nautilus", kUser, kAppSlice + "app-gnome-org.gnome.Nautilus-5200.scope", 700, 10});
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
    LinuxRunningApps running(fake.proc(), fake.sys(), {fake.applications()}, kUser, {user, system}, 700);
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
