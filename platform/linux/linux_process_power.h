#pragma once

#include "platform/linux/linux_top_process.h"
#include "platform/process_owners.h"
#include "platform/process_power.h"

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

// The executable from /proc/<pid>/exe, and the owner by the desktop's application rules
// (DesktopApplications::membership): the desktop entry's Name in the user's language, else the
// application ID of its unit; an application whose entry is hidden from menus owns nothing.
class LinuxProcessOwners final : public ProcessOwners {
public:
    LinuxProcessOwners(QString procRoot, QStringList applicationFolders);
    // The real root's standard application folders.
    explicit LinuxProcessOwners(QString procRoot);

    std::optional<QString> executablePath(qint32 pid) override;
    std::optional<QString> owningApplication(qint32 pid) override;

private:
    QString procRoot_;
    QStringList applicationFolders_;
};
