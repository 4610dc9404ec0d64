// The polite quit on a real X server: the window manager is asked to close the program's window,
// the program closes it and ends by itself. Run by run_under_xvfb.sh, which provides the server
// and a window manager.
#include "test_paths.h"
#include "platform/linux/linux_application_quitter.h"
#include "platform/linux/proc_stat.h"
#include "platform/linux/session_applications.h"
#include "platform/linux/x11_window_list.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <unistd.h>

namespace {

// Generous: a busy machine (a parallel test run) can be slow to map windows.
constexpr int kWaitMs = 10000;
constexpr int kRetryMs = 100;

TEST(QuitOnX11, ClosingTheWindowEndsTheProgramWithoutASignal) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    QProcess target;
    target.start(testpaths::quitTarget(), {});
    ASSERT_TRUE(target.waitForStarted(kWaitMs));
    const auto pid = static_cast<qint32>(target.processId());
    const auto stat = ProcFiles::readStat("/proc", pid);
    const auto boot = ProcFiles::bootTime("/proc");
    ASSERT_TRUE(stat && boot);
    const Date launched = ProcFiles::startDate(*boot, stat->startTicks);

    LinuxApplicationQuitter quitter("/proc");
    EXPECT_TRUE(quitter.isRunning(pid, launched));
    // Until the window manager lists the window there is nothing to ask.
    bool asked = false;
    for (QDeadlineTimer deadline(kWaitMs); !asked && !deadline.hasExpired(); QThread::msleep(kRetryMs))
        asked = quitter.requestQuit(pid, launched, "kestrin-quit-target");
    ASSERT_TRUE(asked) << "the window never appeared in the window manager's list";

    ASSERT_TRUE(target.waitForFinished(kWaitMs)) << "the program did not end";
    EXPECT_EQ(target.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(target.exitCode(), 0);
    EXPECT_TRUE(target.readAllStandardOutput().contains("close requested"));
    EXPECT_FALSE(quitter.isRunning(pid, launched));
}

// The window manager's list on a real server: a program's window is listed with its process and
// class, and the session counts it as an application named by that class (it has no entry).
TEST(WindowListOnX11, AProgramsWindowMakesItAnApplication) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    QProcess target;
    // An instance name of its own, so the class hint's two parts differ.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("RESOURCE_NAME", "quit-target-instance");
    target.setProcessEnvironment(environment);
    target.start(testpaths::quitTarget(), {});
    ASSERT_TRUE(target.waitForStarted(kWaitMs));
    const auto pid = static_cast<qint32>(target.processId());

    X11WindowList list;
    std::optional<ListedWindow> listed;
    for (QDeadlineTimer deadline(kWaitMs); !listed && !deadline.hasExpired(); QThread::msleep(kRetryMs)) {
        const auto listing = list.windows();
        ASSERT_TRUE(listing.has_value()) << "the window manager keeps a client list";
        for (const ListedWindow& window : listing->windows) {
            if (window.pid == pid) listed = window;
        }
    }
    ASSERT_TRUE(listed.has_value()) << "the window never appeared in the window manager's list";
    EXPECT_TRUE(listed->isApplicationWindow());
    // The class hint as another client reads it: "instance", "Class".
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(listed->id), "WM_CLASS"});
    ASSERT_TRUE(xprop.waitForFinished(kWaitMs)) << "xprop did not answer";
    const QStringList parts = QString::fromUtf8(xprop.readAllStandardOutput()).section('=', 1).split(',');
    ASSERT_EQ(parts.size(), 2) << "WM_CLASS as xprop reads it";
    const QString instance = parts[0].trimmed().remove('"');
    const QString windowClass = parts[1].trimmed().remove('"');
    ASSERT_NE(instance, windowClass) << "the two parts must differ for the test to tell them apart";
    EXPECT_EQ(listed->wmClass, windowClass);
    EXPECT_EQ(listed->wmInstance, instance);

    SessionApplications session({"/proc", static_cast<quint32>(getuid()), static_cast<qint32>(getpid()), {},
                                 SessionDisplay::current()},
                                list);
    const QList<SessionApplications::Application> applications = session.find();
    const auto found = std::find_if(applications.cbegin(), applications.cend(),
                                    [pid](const SessionApplications::Application& a) { return a.mainPid == pid; });
    ASSERT_NE(found, applications.cend());
    EXPECT_EQ(found->name, listed->wmClass);
    EXPECT_FALSE(std::any_of(applications.cbegin(), applications.cend(), [](const auto& a) {
        return a.mainPid == static_cast<qint32>(getpid());
    })) << "the test itself has no window";

    target.kill();
    target.waitForFinished(kWaitMs);
}

// A program whose window names no process (no _NET_WM_PID, as xeyes and many Xt and Motif
// programs make theirs) is found through the server's own record of its connection, and is an
// application under its class, its window's title read from WM_NAME.
TEST(WindowListOnX11, AWindowWithoutAProcessPropertyIsFoundByItsConnection) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    QProcess target;
    target.start(testpaths::bareWindow(), {});
    ASSERT_TRUE(target.waitForStarted(kWaitMs));
    ASSERT_TRUE(target.waitForReadyRead(kWaitMs));
    const auto pid = static_cast<qint32>(target.processId());

    X11WindowList list;
    std::optional<ListedWindow> listed;
    for (QDeadlineTimer deadline(kWaitMs); !listed && !deadline.hasExpired(); QThread::msleep(kRetryMs)) {
        const auto listing = list.windows();
        ASSERT_TRUE(listing.has_value());
        for (const ListedWindow& window : listing->windows) {
            if (window.wmClass == "BareWindow") listed = window;
        }
    }
    ASSERT_TRUE(listed.has_value()) << "the window never appeared in the window manager's list";
    EXPECT_EQ(listed->pid, pid) << "the process behind the window's connection";
    EXPECT_EQ(listed->title, "a bare window");

    SessionApplications session({"/proc",
                                 static_cast<quint32>(getuid()),
                                 static_cast<qint32>(getpid()),
                                 {},
                                 SessionDisplay::current()},
                                list);
    const QList<SessionApplications::Application> applications = session.find();
    const auto found =
        std::find_if(applications.cbegin(), applications.cend(),
                     [pid](const SessionApplications::Application& a) { return a.mainPid == pid; });
    ASSERT_NE(found, applications.cend()) << "listed in the Apps tab";
    EXPECT_EQ(found->name, "BareWindow");
    EXPECT_EQ(found->windowTitle, "a bare window");

    target.kill();
    target.waitForFinished(kWaitMs);
}

}  // namespace
