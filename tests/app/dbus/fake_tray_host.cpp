// Runs a command with a stand-in status-area host on the session bus: takes the watcher's name,
// starts the command, reports on standard error when an item registers and what the host could
// not show, and ends with the command's exit status. The host follows XDG_CURRENT_DESKTOP's rules.
//   fake_tray_host COMMAND [ARGUMENTS...]
#include "fake_status_watcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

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
    // How long the command took to show its item, for the measuring scripts.
    QElapsedTimer sinceStart;
    QObject::connect(&watcher, &FakeStatusWatcher::StatusNotifierItemRegistered,
                     [&sinceStart](const QString& item) {
                         std::fprintf(stderr, "[host] %s registered %lld ms after the start\n",
                                      qPrintable(item), static_cast<long long>(sinceStart.elapsed()));
                     });
    QProcess child;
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
