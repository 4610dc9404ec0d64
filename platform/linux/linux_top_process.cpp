/*
 * Names the process that used the most processor time over a short interval. busiestProcess takes
 * one reading, blocks the calling thread for moment_, takes a second and hands both to the static
 * busiest, which pairs them by pid. No reading is kept between calls.
 */
#include "platform/linux/linux_top_process.h"

#include "platform/linux/proc_stat.h"

#include <QThread>

#include <algorithm>

LinuxTopProcess::LinuxTopProcess(QString procRoot, std::chrono::milliseconds moment)
    : procRoot_(std::move(procRoot)), moment_(moment) {}

LinuxTopProcess::Readings LinuxTopProcess::read() const {
    Readings readings;
    for (qint32 pid : ProcFiles::pids(procRoot_)) {
        auto stat = ProcFiles::readStat(procRoot_, pid);
        // A process can exit after its pid was listed, so a failed read skips that pid and not the
        // whole reading.
        if (!stat || stat->isKernelThread()) continue;
        readings.insert(pid, {stat->comm, stat->startTicks, stat->cpuTicks()});
    }
    return readings;
}

std::optional<QString> LinuxTopProcess::busiest(const Readings& before, const Readings& after) {
    std::optional<qint32> bestPid;
    quint64 bestTicks = 0;
    for (auto it = after.begin(); it != after.end(); ++it) {
        auto earlier = before.constFind(it.key());
        if (earlier == before.constEnd() || earlier->startTicks != it->startTicks) continue;
        // The counters are unsigned, so one that went down has to be dropped before the
        // subtraction, which would wrap to a huge value.
        if (it->cpuTicks <= earlier->cpuTicks) continue;
        const quint64 used = it->cpuTicks - earlier->cpuTicks;
        // QHash has no fixed iteration order, so ties need a rule to be repeatable: at 30 ticks
        // each, pid 120 beats pid 450.
        if (used > bestTicks || (used == bestTicks && bestPid && it.key() < *bestPid)) {
            bestTicks = used;
            bestPid = it.key();
        }
    }
    if (!bestPid) return std::nullopt;
    return after.value(*bestPid).name;
}

std::optional<QString> LinuxTopProcess::busiestProcess() {
    const Readings before = read();
    QThread::msleep(static_cast<unsigned long>(moment_.count()));
    return busiest(before, read());
}
