#pragma once

#include "platform/running_apps.h"

#include <QHash>
#include <QStringList>

#include <optional>

// The user's running desktop applications from /proc, with an energy estimate.
//
// Which processes are applications (checked in this order):
//  1. A process of the current user (real uid) inside a systemd application unit: the innermost
//     cgroup named "app-….scope" or "app-….service", the units desktops start launched
//     applications in ("app-gnome-org.gnome.Nautilus-4711.scope"). All processes of one unit are
//     one application; the application ID inside the unit name finds its desktop file.
//  2. Otherwise a process of the current user whose environment carries GIO_LAUNCHED_DESKTOP_FILE
//     (set when a desktop file is launched); processes sharing the file and its
//     GIO_LAUNCHED_DESKTOP_FILE_PID are one application.
//  3. Only when neither rule finds anything (a desktop without either): processes of the current
//     user with DISPLAY or WAYLAND_DISPLAY in their environment and no controlling terminal,
//     grouped by process name.
// An application whose desktop file says NoDisplay or Hidden is a background helper and is left
// out. The name is the desktop file's Name (in the user's language when it has one), else the
// process's short name; the pid and launch time are those of its oldest process.
//
// Energy: the processor package's energy counters (top-level powercap zones named "package-…",
// <sysfs>/class/powercap/*/energy_uj, with their wrap at max_energy_range_uj) when readable, else
// the battery's discharge power over the time since the previous sample. That energy is shared out
// by each application's share of the processor time used between the two samples (the busy time of
// <proc>/stat). A process that started after the previous sample counts with all its processor
// time; one seen for the first time that was already running is only a baseline. The first sample
// sees no interval, so every application starts at 0 Wh.
class LinuxRunningApps final : public RunningApps {
public:
    LinuxRunningApps(QString procRoot, QString sysfsRoot, QStringList applicationFolders, quint32 uid);
    // The real roots, the standard application folders and the current user.
    LinuxRunningApps(QString procRoot, QString sysfsRoot);

    QList<RunningApp> sample(std::optional<double> batteryDischargeW) override;

    // "org.gnome.Nautilus" from "app-gnome-org.gnome.Nautilus-4711.scope"; nothing for other units.
    static std::optional<QString> applicationId(const QString& unitName);
    // The desktop entry's Name, preferring "Name[<language>]"; nothing without one.
    static std::optional<QString> desktopEntryName(const QByteArray& desktopFile, const QString& locale);
    // True when the desktop entry is hidden from menus (a helper, not an application).
    static bool desktopEntryIsHidden(const QByteArray& desktopFile);

private:
    struct Member {
        qint32 pid = 0;
        quint64 startTicks = 0;
        quint64 cpuTicks = 0;
        QString comm;
    };
    struct Group {
        QString key;
        QString desktopFile;    // path, when known
        QString applicationId;  // from the unit name, when known
        std::optional<qint32> mainPid;
        QList<Member> members;
    };
    struct PackageReading {
        quint64 energyMicrojoules = 0;
        std::optional<quint64> maxRangeMicrojoules;
    };

    QList<Group> findGroups() const;
    std::optional<double> intervalJoules(std::optional<double> batteryDischargeW, std::optional<double> now,
                                         const QHash<QString, PackageReading>& packages) const;
    QHash<QString, PackageReading> readPackages() const;
    double ticksInInterval(const Member& member) const;
    std::optional<QByteArray> desktopFileFor(const Group& group) const;

    QString procRoot_;
    QString sysfsRoot_;
    QStringList applicationFolders_;
    quint32 uid_ = 0;

    // The previous sample.
    std::optional<double> previousUptime_;
    QHash<QString, PackageReading> previousPackages_;
    std::optional<quint64> previousBusyTicks_;
    QHash<QString, quint64> previousTicks_;  // by "<pid>/<start ticks>"
    QHash<QString, double> energyWh_;        // by group key
};
