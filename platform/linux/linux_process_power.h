#pragma once

#include "platform/linux/linux_top_process.h"
#include "platform/linux/session_applications.h"
#include "platform/process_owners.h"
#include "platform/process_power.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <chrono>

// The busiest processes from two readings of /proc/*/stat a second apart. Linux has no power
// figure per process: a process's power is the processor time it used between the readings, as a
// percentage of one processor (a relative figure, like a power column). Kernel threads are left
// out, and so are processes that used no time.
class LinuxProcessPower final : public ProcessPower {
public:
    static constexpr std::chrono::milliseconds kSampleMoment{1000};
    static constexpr int kMostProcesses = 30;

    explicit LinuxProcessPower(QString procRoot, std::chrono::milliseconds moment = kSampleMoment);
    std::optional<QByteArray> processList(double timeLimitSeconds) override;

    // The list for two readings `seconds` apart: "PID    POWER", then "<pid> <percent>" lines
    // with one decimal, the `limit` busiest first (ties by pid). A pid whose start time changed in
    // between is another process and is left out.
    static QByteArray list(const LinuxTopProcess::Readings& before, const LinuxTopProcess::Readings& after,
                           double seconds, int limit = kMostProcesses);

private:
    QString procRoot_;
    std::chrono::milliseconds moment_;
};

// The executable from /proc/<pid>/exe, and the owner by the session's applications
// (SessionApplications): the application's name, the same set of applications the running
// applications list shows. A process keeps the owner it was first found with for its life (known
// by its pid and start time), so a measurement whose busy processes were all seen before reads no
// environment, cgroup or window list at all; a process not seen before costs one look at the
// session, and that look serves the other new ones of the next second.
class LinuxProcessOwners final : public ProcessOwners {
public:
    static constexpr qint64 kSessionLookMs = 1000;

    LinuxProcessOwners(SessionApplications::Context context, WindowList& windows);
    // The standard application folders, the current user, process and display.
    LinuxProcessOwners(QString procRoot, WindowList& windows);

    std::optional<QString> executablePath(qint32 pid) override;
    std::optional<QString> owningApplication(qint32 pid) override;

    // How many times the session was looked at (each a pass over every process's files).
    int sessionLooks() const;

private:
    struct Owner {
        quint64 startTicks = 0;
        std::optional<QString> application;
    };

    void lookAtSession();

    QString procRoot_;
    // Called from the energy measurement's queue and any other thread: the session, its last look
    // and the owners known are shared between them.
    mutable QMutex mutex_;
    SessionApplications applications_;
    QHash<qint32, Owner> looked_;  // the last look's application members
    QElapsedTimer lookedAt_;
    quint64 lookedAtTicks_ = 0;   // the look's moment, in the start times' clock ticks after boot
    QHash<qint32, Owner> known_;   // every process asked about that still runs
    int sessionLooks_ = 0;
};
