/*
 * Follows a quit request through LinuxApplicationQuitter on a made-up process table. The pid and
 * launch time must match first, then the application's processes go to the window callback, and
 * the quit action is tried when that callback reports no window. The fixture's two callbacks
 * record what they were given, so the tests see what was asked as well as what was returned. A
 * test sets windowsOpen before its request, because the callback reads it during the call.
 */
#include "platform/linux/linux_application_quitter.h"

#include "fake_proc.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

namespace {

const QString kSlice = "/user.slice/user-1000.slice/user@1000.service/app.slice/";

class LinuxApplicationQuitterTest : public ::testing::Test {
protected:
    LinuxApplicationQuitterTest() {
        fake.setClock(1000, 1000);
        fake.desktopFile("org.gnome.TextEditor", "Name=Text Editor\nDBusActivatable=true\n");
        fake.desktopFile("org.example.Plain", "Name=Plain\n");
        // The scope's name carries the application id between the launcher's prefix and the
        // trailing number. Pids 100 and 101 share a scope and so form one application, though they
        // started at 500 and 520.
        fake.add({100, "gnome-text-edit", 1000, kSlice + "app-gnome-org.gnome.TextEditor-4800.scope", 500, 0});
        fake.add({101, "spell-helper", 1000, kSlice + "app-gnome-org.gnome.TextEditor-4800.scope", 520, 0});
        fake.add({200, "plain", 1000, kSlice + "app-gnome-org.example.Plain-4900.scope", 600, 0});
        fake.add({300, "xterm", 1000, "/user.slice/user-1000.slice/session-2.scope", 700, 0});
    }

    // The callbacks capture the fixture, so a quitter must not outlive it.
    LinuxApplicationQuitter quitter() {
        return LinuxApplicationQuitter(
            fake.proc(), {fake.applications()},
            [this](const QSet<qint32>& pids) {
                windowRequests.append(pids);
                return windowsOpen;
            },
            [this](const QString& id) {
                actions.append(id);
                return true;
            });
    }

    // Turns seconds since boot into a date: 500 gives kBootTime + 500, the launch time that pid
    // 100 must be asked for with.
    static Date launchedAt(double uptime) { return Date::fromUnixSeconds(FakeProc::kBootTime + uptime); }

    FakeProc fake;
    int windowsOpen = 0;
    QList<QSet<qint32>> windowRequests;
    QStringList actions;
};

TEST_F(LinuxApplicationQuitterTest, APidNowRunningAnotherProcessIsNeverAsked) {
    LinuxApplicationQuitter q = quitter();
    // With a window open, a request that got through would show in windowRequests, so the refusals
    // below are not for want of a window.
    windowsOpen = 1;
    EXPECT_TRUE(q.isRunning(100, launchedAt(500)));
    EXPECT_FALSE(q.isRunning(100, launchedAt(501))) << "the pid was given to a process started later";
    EXPECT_FALSE(q.isRunning(999, launchedAt(500)));
    EXPECT_TRUE(q.isRunning(100, std::nullopt)) << "without a launch time: whether the pid runs";

    EXPECT_FALSE(q.requestQuit(100, launchedAt(501), "Text Editor"));
    EXPECT_FALSE(q.requestQuit(100, std::nullopt, "Text Editor")) << "an identity that cannot be checked";
    EXPECT_TRUE(windowRequests.isEmpty());
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(LinuxApplicationQuitterTest, WindowsFirstThenTheApplicationsQuitAction) {
    LinuxApplicationQuitter q = quitter();
    windowsOpen = 2;
    EXPECT_TRUE(q.requestQuit(100, launchedAt(500), "Text Editor"));
    ASSERT_EQ(windowRequests.size(), 1);
    EXPECT_EQ(windowRequests[0], (QSet<qint32>{100, 101})) << "every process of the application";
    EXPECT_TRUE(actions.isEmpty());

    windowsOpen = 0;
    EXPECT_TRUE(q.requestQuit(100, launchedAt(500), "Text Editor"));
    EXPECT_EQ(actions, QStringList{"org.gnome.TextEditor"});

    // Neither a window nor a quit action: nothing is sent.
    EXPECT_FALSE(q.requestQuit(200, launchedAt(600), "Plain"));
    // Pid 200's desktop file has no DBusActivatable and pid 300's scope names no application, so
    // neither has an action to fall back on.
    EXPECT_FALSE(q.requestQuit(300, launchedAt(700), "xterm"));
    EXPECT_EQ(windowRequests.last(), QSet<qint32>{300}) << "outside an application: the process alone";
    EXPECT_EQ(actions.size(), 1);
}

TEST(LinuxApplicationQuitterRules, ObjectPathsOfApplicationIds) {
    EXPECT_EQ(LinuxApplicationQuitter::objectPath("org.gnome.TextEditor"), "/org/gnome/TextEditor");
    // A D-Bus object path may not contain a hyphen, so it becomes an underscore.
    EXPECT_EQ(LinuxApplicationQuitter::objectPath("org.example.my-app"), "/org/example/my_app");
}

}  // namespace
