#pragma once

#include "platform/linux/desktop_applications.h"
#include "platform/linux/proc_stat.h"
#include "platform/window_list.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The display a process shows its windows on, from DISPLAY and WAYLAND_DISPLAY.
struct SessionDisplay {
    QString x11;      // ":0", "localhost:10": the host and display number, without the screen
    QString wayland;  // "wayland-0", or a socket's path

    // This process's own.
    static SessionDisplay current();
    // From one environment's values.
    static SessionDisplay of(const QString& display, const QString& waylandDisplay);
    // "unix:0.1" and ":0" are the same local display ":0"; nothing for an empty or malformed name.
    static QString normalizedX11(const QString& display);

    bool isEmpty() const { return x11.isEmpty() && wayland.isEmpty(); }
    // The two name a common display: the same X display or the same Wayland display.
    bool sharesWith(const SessionDisplay& other) const;
};

// The applications of this desktop session, as the user sees them: what a task bar or a dock
// shows as one.
//
// A process of the current user (real uid) is an application's when
//  1. it belongs to a launched desktop file (DesktopApplications::membership: an "app-….scope" or
//     "app-….service" unit, else GIO_LAUNCHED_DESKTOP_FILE) and its environment names this
//     session's display; or
//  2. it owns an application window of this display's window list (ListedWindow::
//     isApplicationWindow), and its environment names this display; or
//  3. its parent process is an application's (a helper, a terminal's shell and what it runs).
// Never an application: a process owning a panel or desktop window (the desktop's own shell) or
// the window manager, with what they start; the program itself (`ownPid`) with its whole
// application; a group launched from a desktop file hidden from menus (NoDisplay, Hidden) or from
// no installed entry, unless it owns an application window. Without a window list (a Wayland
// session without XWayland) only the desktop-file ways remain.
//
// An application is named and drawn by its desktop entry: the launched one, else the installed
// entry whose StartupWMClass is its windows' class or instance, else one whose file ID is (or
// ends in) that class, else one whose program is its main process's executable or name. Without
// an entry: its window's class, else its main process's name, and no icon. Applications of one
// name (two terminals of one program) are told apart by their main windows' titles:
// "XTerm — ~/src".
class SessionApplications {
public:
    struct Context {
        QString procRoot;
        quint32 uid = 0;
        qint32 ownPid = 0;
        QStringList applicationFolders;
        SessionDisplay display;
    };

    struct Application {
        QString key;              // the same across samples while the application runs
        QList<ProcStat> members;  // its processes, by pid
        qint32 mainPid = 0;       // the launched process, else its oldest window's owner, else its oldest
        QString name;
        QString iconName;     // the entry's Icon; empty without one
        QString fileId;       // the entry's desktop file ID; empty without one
        QString windowTitle;  // its main window's title; empty without one
    };

    SessionApplications(Context context, WindowList& windows);

    // The applications now, by main pid. Reads the process table and the window list afresh.
    QList<Application> find();

    const Context& context() const { return context_; }

private:
    struct Process {
        ProcStat stat;
        SessionDisplay display;
        std::optional<DesktopApplications::Membership> membership;
    };
    // What a process is by itself, or by the nearest of its ancestors that is something.
    struct Claim {
        enum class Kind { None, Excluded, Application };
        Kind kind = Kind::None;
        QString key;
    };
    struct Claims {
        QHash<qint32, Claim> byPid;
        QSet<QString> excludedKeys;
    };
    struct Windows {
        QHash<qint32, QList<ListedWindow>> applications;  // application windows by owner
        QSet<qint32> desktopShell;                        // panels, desktops and the window manager
    };
    struct Group {
        QList<ProcStat> members;
        std::optional<DesktopApplications::Membership> membership;
        QList<ListedWindow> windows;
        QList<ProcStat> windowOwners;
    };

    // The part of a process's environment the session reads: the variables naming its display and
    // the desktop file it was launched from. A process's environment is fixed until it runs
    // another program, so it is read once per process, known by its pid, start time and name (a
    // new program renames the process, and a reused pid starts later).
    struct Environment {
        quint64 startTicks = 0;
        QString comm;
        QHash<QByteArray, QByteArray> variables;
    };

    Windows readWindows();
    QHash<qint32, Process> readProcesses();
    const QHash<QByteArray, QByteArray>& environmentOf(const ProcStat& stat);
    Claims ownClaims(const QHash<qint32, Process>& processes, const Windows& windows) const;
    static QMap<QString, Group> groupByApplication(const QHash<qint32, Process>& processes,
                                                   const Claims& claims, const Windows& windows);
    std::optional<Application> describe(const QString& key, Group& group, const QString& locale);
    // Names applications that share a name apart by their main windows' titles.
    static void nameApartByTitle(QList<Application>& applications);
    const QList<DesktopApplications::LocatedEntry>& installed();
    std::optional<DesktopApplications::LocatedEntry> matchWindowed(const QList<ListedWindow>& windows,
                                                                   const ProcStat& main);

    Context context_;
    WindowList& windows_;
    // The installed entries, read again when a folder's modification time changes.
    QList<DesktopApplications::LocatedEntry> installed_;
    QList<QDateTime> installedStamps_;
    bool installedRead_ = false;
    // The environments of the processes the last look found, by pid.
    QHash<qint32, Environment> environments_;
};
