// Runs a command with a stand-in status-area host on the session bus: takes the watcher's name,
// starts the command, reports on standard error when an item registers and what the host could
// not show, and ends with the command's exit status. The host follows XDG_CURRENT_DESKTOP's rules.
//   fake_tray_host COMMAND [ARGUMENTS...]
#include "fake_status_watcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

// The processor time of every thread of process `pid` so far (the first figure of each thread's
// schedstat, in nanoseconds); 0 when it cannot be read.
double processorMilliseconds(qint64 pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    double nanoseconds = 0;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + "/" + task + "/schedstat");
        if (stat.open(QIODevice::ReadOnly)) nanoseconds += stat.readAll().split(' ').value(0).toDouble();
    }
    return nanoseconds / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList command = app.arguments().mid(1);
    if (command.isEmpty()) {
        std::fputs("usage: fake_tray_host COMMAND [ARGUMENTS...]\n", stderr);
        return 2;
    }
    // The host of the desktop the command is told it runs on.
    FakeStatusWatcher watcher(QDBusConnection::sessionBus(),
                              FakeHostRules::forDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP", "XFCE")));
    if (!watcher.publish()) {
        std::fputs("fake_tray_host: cannot take the watcher's name on the session bus\n", stderr);
        return 2;
    }
    // How long the command took to show its item, and the processor time it had spent by then, for
    // the measuring scripts.
    QElapsedTimer sinceStart;
    QProcess child;
    QObject::connect(&watcher, &FakeStatusWatcher::StatusNotifierItemRegistered,
                     [&sinceStart, &child](const QString& item) {
                         std::fprintf(stderr,
                                      "[host] %s registered %lld ms after the start, %.0f ms of processor time\n",
                                      qPrintable(item), static_cast<long long>(sinceStart.elapsed()),
                                      processorMilliseconds(child.processId()));
                     });
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(&child, &QProcess::finished, &app, [&app](int status, QProcess::ExitStatus how) {
        app.exit(how == QProcess::NormalExit ? status : 1);
    });
    QObject::connect(&child, &QProcess::errorOccurred, &app, [&app](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) app.exit(2);
    });
    const QString program = command.takeFirst();
    sinceStart.start();
    child.start(program, command);
    const int status = app.exec();
    for (const QString& line : watcher.log()) std::fprintf(stderr, "[host] %s\n", qPrintable(line));
    return status;
}
