#pragma once

#include "platform/date.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The fields of /proc/<pid>/stat that the process samplers use.
struct ProcStat {
    qint32 pid = 0;
    QString comm;  // the kernel's short name (at most 15 bytes)
    qint32 ppid = 0;
    qint32 ttyNr = 0;
    quint64 flags = 0;
    quint64 utimeTicks = 0;
    quint64 stimeTicks = 0;
    quint64 startTicks = 0;  // clock ticks after boot

    quint64 cpuTicks() const { return utimeTicks + stimeTicks; }
    bool isKernelThread() const;
};

namespace ProcFiles {

// Parses one stat line; the name may hold spaces and parentheses, so it ends at the last ')'.
std::optional<ProcStat> parseStat(const QByteArray& line);
std::optional<ProcStat> readStat(const QString& procRoot, qint32 pid);
// The numeric entries of the proc root.
QList<qint32> pids(const QString& procRoot);
// The processor ticks of all CPUs spent working (everything but idle and I/O wait), from the
// "cpu" line of <procRoot>/stat.
std::optional<quint64> busyTicks(const QString& procRoot);
// "btime" of <procRoot>/stat: seconds since 1970 at boot.
std::optional<qint64> bootTime(const QString& procRoot);
// The first number of <procRoot>/uptime: seconds since boot.
std::optional<double> uptimeSeconds(const QString& procRoot);
// Clock ticks per second of the stat files.
double ticksPerSecond();
// When a process started: the boot time ("btime") plus its start ticks.
Date startDate(qint64 bootTime, quint64 startTicks);
// A whole small file; nothing when it cannot be read.
std::optional<QByteArray> readSmallFile(const QString& path);

}  // namespace ProcFiles
