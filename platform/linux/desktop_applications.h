#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The desktop's own description of its applications: which application a process belongs to, by
// the rules desktops launch applications with, and what the application's desktop entry says.
// Shared by the list of running applications, the owner of a busy process and the polite quit.
namespace DesktopApplications {

// The application one process belongs to. Checked in this order:
//  1. the innermost cgroup named "app-….scope" or "app-….service", the systemd units desktops
//     start launched applications in ("app-gnome-org.gnome.Nautilus-4711.scope"): every process of
//     one unit is one application, and the application ID inside the unit name finds its desktop
//     file;
//  2. else GIO_LAUNCHED_DESKTOP_FILE in the process's environment (set when a desktop file is
//     launched): processes sharing the file and its GIO_LAUNCHED_DESKTOP_FILE_PID are one.
struct Membership {
    QString key;            // the same for every process of one application
    QString applicationId;  // from the unit name (rule 1)
    QString desktopFile;    // the launched desktop file's path (rule 2)
    std::optional<qint32> launcherPid;  // the launched process (rule 2)
};
std::optional<Membership> membership(const QString& procRoot, qint32 pid);
// The same with the process's environment already read.
std::optional<Membership> membership(const QString& procRoot, qint32 pid,
                                     const QHash<QByteArray, QByteArray>& environment);

// One desktop entry's [Desktop Entry] group.
class DesktopEntry {
public:
    static DesktopEntry parse(const QByteArray& file);

    // "Name[<locale>]", then "Name[<language>]", then "Name"; nothing without one.
    std::optional<QString> name(const QString& locale) const;
    // Hidden from menus: a helper, not an application.
    bool isHidden() const;
    // Started and reached on the session bus under its desktop file ID.
    bool isDBusActivatable() const;
    // The icon theme's name of the application's icon, or an absolute path; empty without one.
    QString icon() const;
    // Type=Application (not a link or a folder).
    bool isApplication() const;
    // The class its windows carry (StartupWMClass); empty when it names none.
    QString startupWmClass() const;
    // The file names of the programs it runs: Exec's program (after "env" and its assignments)
    // and TryExec's, without their folders; empty ones left out.
    QStringList programNames() const;

private:
    QHash<QString, QString> keys_;
};

// A located desktop entry: its desktop file ID ("org.gnome.Nautilus.desktop") and contents.
struct LocatedEntry {
    QString fileId;
    DesktopEntry entry;
};
// The entry of an application: the launched file (an absolute path to a ".desktop" file), else
// "<application ID>.desktop" in the first application folder that has it.
std::optional<LocatedEntry> entryFor(const Membership& membership, const QStringList& applicationFolders);

// Every installed application entry: the ".desktop" files directly in the folders, the first
// folder's where two have the same file ID; sorted by file ID.
QList<LocatedEntry> installedEntries(const QStringList& applicationFolders);

// "org.gnome.Nautilus" from "app-gnome-org.gnome.Nautilus-4711.scope"; nothing for other units.
std::optional<QString> applicationId(const QString& unitName);

// The desktop file ID of the default application for folders (the "inode/directory" entry of the
// [Default Applications] groups): the first listed one that is installed, in the lists in
// `mimeappsLists` order; nothing when none is set.
std::optional<QString> folderHandler(const QStringList& mimeappsLists, const QStringList& applicationFolders);
// The user's and the system's mimeapps.list files, most important first (the desktop-specific
// ones before the plain ones in each folder).
QStringList standardMimeappsLists();

// The process's environment; empty when it cannot be read.
QHash<QByteArray, QByteArray> environment(const QString& procRoot, qint32 pid);

}  // namespace DesktopApplications
