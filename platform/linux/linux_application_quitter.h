#pragma once

#include "platform/application_quitter.h"

#include <QSet>
#include <QStringList>

#include <functional>

// The polite quit on Linux. First the identity: the pid must still be the process that started at
// the application's launch time (its start in /proc/<pid>/stat), so a pid the system has given to
// another process is never asked. Then, to every process of the application (its unit or launched
// desktop file, DesktopApplications::membership): a close request to each of its top-level
// windows through the window manager; where it has none, its own "quit" action on the session bus
// when its desktop entry declares it D-Bus activatable (org.freedesktop.Application). Never a
// signal: many programs end on one without asking to save. Where neither exists nothing is sent.
class LinuxApplicationQuitter final : public ApplicationQuitter {
public:
    // Asks the windows of these processes to close; returns how many were asked.
    using CloseWindows = std::function<int(const QSet<qint32>& pids)>;
    // Activates the "quit" action of the application with this desktop file ID (without
    // ".desktop"); true when the application took the request.
    using QuitAction = std::function<bool(const QString& applicationId)>;

    LinuxApplicationQuitter(QString procRoot, QStringList applicationFolders, CloseWindows closeWindows,
                            QuitAction quitAction);
    // The real X server, session bus and application folders.
    explicit LinuxApplicationQuitter(QString procRoot);

    bool isRunning(qint32 pid, const std::optional<Date>& launched) override;
    bool requestQuit(qint32 pid, const std::optional<Date>& launched, const QString& name) override;

    // The application's "quit" action over the session bus (2 s at most; the application is not
    // started when it does not run).
    static bool activateQuitAction(const QString& applicationId);
    // "/org/gnome/TextEditor" for "org.gnome.TextEditor": the object path an activatable
    // application serves.
    static QString objectPath(const QString& applicationId);

private:
    // The pid runs and started at `launched`.
    bool isSameProcess(qint32 pid, const Date& launched) const;
    QSet<qint32> applicationProcesses(qint32 pid) const;

    QString procRoot_;
    QStringList applicationFolders_;
    CloseWindows closeWindows_;
    QuitAction quitAction_;
};
