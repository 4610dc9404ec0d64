#pragma once

#include "platform/linux/desktop_applications.h"
#include "platform/running_apps.h"

#include <QHash>
#include <QStringList>

#include <optional>

// The user's running desktop applications from /proc, with an energy estimate.
//
// Which processes are applications: those of the current user (real uid) that belong to one by
// DesktopApplications::membership (an "app-….scope" unit, else a launched desktop file); only when
// neither rule finds anything (a desktop without either), processes of the current user with
// DISPLAY or WAYLAND_DISPLAY in their environment and no controlling terminal, grouped by process
// name. An application whose desktop file says NoDisplay or Hidden is a background helper and is
// left out. The name is the desktop file's Name (in the user's language when it has one), else the
// process's short name; the pid and launch time are those of its oldest process (of the launched
// one for a launched desktop file); the icon is the desktop file's; the application that the
// mimeapps lists make the default for folders is the file manager.
//
// Energy: the processor package's energy counters (top-level powercap zones named "package-…",
// <sysfs>/class/powercap/*/energy_uj, with their wrap at max_energy_range_uj) when readable, else
// the battery's discharge power over the time since the previous sample. That energy is shared out
// by each application's share of the processor time used between the two samples (the busy time of
// <proc>/stat). A process that started after the previous sample counts with all its processor
// time; one seen for the first time that was already running is only a baseline. The first sample
// sees no interval, so every application starts at 0 Wh. The program's own process (`ownPid`) is
// followed the same way, application or not, so that `process` can tell its energy.
class LinuxRunningApps final : public RunningApps {
public:
    LinuxRunningApps(QString procRoot, QString sysfsRoot, QStringList applicationFolders, quint32 uid,
                     QStringList mimeappsLists = {}, qint32 ownPid = 0);
    // The real roots, the standard application folders and lists, the current user and process.
    LinuxRunningApps(QString procRoot, QString sysfsRoot);

    QList<RunningApp> sample(std::optional<double> batteryDischargeW) override;
    // The process's short name, launch and the energy followed for it (nothing before an interval
    // with a known energy, or for a process that is neither an application's nor the program's).
    std::optional<RunningApp> process(qint32 pid) override;
    bool energyIsEstimated() const override { return true; }

private:
    struct Member {
        qint32 pid = 0;
        quint64 startTicks = 0;
        quint64 cpuTicks = 0;
        QString comm;
    };
    struct Group {
        DesktopApplications::Membership membership;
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
    std::optional<Member> ownMember() const;

    QString procRoot_;
    QString sysfsRoot_;
    QStringList applicationFolders_;
    quint32 uid_ = 0;
    QStringList mimeappsLists_;
    qint32 ownPid_ = 0;

    // The previous sample.
    std::optional<double> previousUptime_;
    QHash<QString, PackageReading> previousPackages_;
    std::optional<quint64> previousBusyTicks_;
    QHash<QString, quint64> previousTicks_;       // by "<pid>/<start ticks>"
    QHash<QString, double> energyWh_;             // by group key
    QHash<QString, double> processEnergyWh_;      // by "<pid>/<start ticks>", once an energy was known
};
