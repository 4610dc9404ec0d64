#pragma once

#include "platform/linux/session_applications.h"
#include "platform/running_apps.h"

#include <QHash>
#include <QStringList>

#include <optional>

// The user's running desktop applications from /proc, with an energy estimate.
//
// Which processes are applications, and their names and icons: SessionApplications (launched from
// a desktop file, or owning a window of this display, with their helper processes). The pid and
// launch time are those of the application's main process; the application that the mimeapps
// lists make the default for folders is the file manager.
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
    LinuxRunningApps(SessionApplications::Context context, WindowList& windows, QString sysfsRoot,
                     QStringList mimeappsLists = {});
    // The standard application folders and lists, the current user, process and display.
    LinuxRunningApps(QString procRoot, QString sysfsRoot, WindowList& windows);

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
        SessionApplications::Application application;
        QList<Member> members;
    };
    struct PackageReading {
        quint64 energyMicrojoules = 0;
        std::optional<quint64> maxRangeMicrojoules;
    };

    QList<Group> findGroups();
    std::optional<double> intervalJoules(std::optional<double> batteryDischargeW, std::optional<double> now,
                                         const QHash<QString, PackageReading>& packages) const;
    QHash<QString, PackageReading> readPackages() const;
    double ticksInInterval(const Member& member) const;
    std::optional<Member> ownMember() const;

    SessionApplications applications_;
    QString procRoot_;
    QString sysfsRoot_;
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
