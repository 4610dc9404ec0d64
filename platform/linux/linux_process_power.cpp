/*
 * Measures how busy processes are and tells which executable and which session application a
 * process belongs to. LinuxProcessPower reads the processor ticks twice with a pause between and
 * prints the differences as a sorted table. LinuxProcessOwners answers from two tables, the
 * members found at the last look at the session and the owners already given. Both are checked by
 * start time as well as pid, because the system reuses pids.
 */
#include "platform/linux/linux_process_power.h"

#include "platform/linux/proc_stat.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <unistd.h>

namespace {
constexpr double kPercent = 100.0;
constexpr double kMillisecondsPerSecond = 1000.0;
// As much of a link's target as the system gives a path.
constexpr size_t kPathBufferBytes = 4096;
}  // namespace

LinuxProcessPower::LinuxProcessPower(QString procRoot, std::chrono::milliseconds moment)
    : procRoot_(std::move(procRoot)), moment_(moment) {}

QByteArray LinuxProcessPower::list(const LinuxTopProcess::Readings& before, const LinuxTopProcess::Readings& after,
                                   double seconds, int limit) {
    struct Row {
        qint32 pid;
        double power;
    };
    QList<Row> rows;
    // Guards the division below; without a positive span the result is the heading alone.
    if (seconds > 0) {
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            auto earlier = before.constFind(it.key());
            // A process missing from the first reading has no starting count to subtract, so it is
            // left out as well.
            if (earlier == before.cend() || earlier->startTicks != it->startTicks) continue;
            if (it->cpuTicks <= earlier->cpuTicks) continue;
            // With 100 ticks a second, 50 ticks are 0.5 seconds, which over a span of 1 second
            // gives 50.0. A process busy on two processors can reach 200.0.
            const double used = static_cast<double>(it->cpuTicks - earlier->cpuTicks) / ProcFiles::ticksPerSecond();
            rows.append({it.key(), used / seconds * kPercent});
        }
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // The pid settles ties because std::sort does not keep the order of equal rows.
        return a.power != b.power ? a.power > b.power : a.pid < b.pid;
    });
    QByteArray text = "PID    POWER\n";
    for (qsizetype index = 0; index < rows.size() && index < limit; ++index)
        text += QByteArray::number(rows[index].pid) + " " + QByteArray::number(rows[index].power, 'f', 1) + "\n";
    return text;
}

std::optional<QByteArray> LinuxProcessPower::processList(double timeLimitSeconds) {
    const LinuxTopProcess reader(procRoot_, std::chrono::milliseconds(0));
    QElapsedTimer elapsed;
    elapsed.start();
    const LinuxTopProcess::Readings before = reader.read();
    QThread::msleep(static_cast<unsigned long>(moment_.count()));
    // Each process is read at about the same point of both passes: they lie one start apart.
    const double seconds = static_cast<double>(elapsed.elapsed()) / kMillisecondsPerSecond;
    const LinuxTopProcess::Readings after = reader.read();
    // The limit is compared once, after both passes: it discards a late result but does not
    // shorten the pause. A pause of 1000 ms with a limit of 0.5 gives nothing.
    if (static_cast<double>(elapsed.elapsed()) / kMillisecondsPerSecond > timeLimitSeconds) return std::nullopt;
    return list(before, after, seconds);
}

// The root is copied before the context is moved from. This relies on procRoot_ being declared
// ahead of applications_, since members are initialised in declaration order.
LinuxProcessOwners::LinuxProcessOwners(SessionApplications::Context context, WindowList& windows)
    : procRoot_(context.procRoot), applications_(std::move(context), windows) {}

LinuxProcessOwners::LinuxProcessOwners(QString procRoot, WindowList& windows)
    : LinuxProcessOwners({std::move(procRoot), static_cast<quint32>(getuid()), static_cast<qint32>(getpid()),
                          QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
                          SessionDisplay::current()},
                         windows) {}

std::optional<QString> LinuxProcessOwners::executablePath(qint32 pid) {
    const QByteArray link = QString("%1/%2/exe").arg(procRoot_).arg(pid).toLocal8Bit();
    char target[kPathBufferBytes];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    // readlink writes no terminator, so the length is passed on below. A target that fills the
    // buffer may have been cut and is refused.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return std::nullopt;
    return QString::fromLocal8Bit(target, static_cast<qsizetype>(length));
}

std::optional<QString> LinuxProcessOwners::owningApplication(qint32 pid) {
    const std::optional<ProcStat> stat = ProcFiles::readStat(procRoot_, pid);
    if (!stat) return std::nullopt;
    const QMutexLocker lock(&mutex_);
    const auto known = known_.constFind(pid);
    // A remembered "no application" is returned here too, without another look.
    if (known != known_.cend() && known->startTicks == stat->startTicks) return known->application;
    // A look a second old or more, or one taken before this process started, cannot tell.
    if (!lookedAt_.isValid() || lookedAt_.hasExpired(kSessionLookMs) || stat->startTicks >= lookedAtTicks_)
        lookAtSession();
    const auto member = looked_.constFind(pid);
    // A process the look did not list (or an earlier one under the same pid) belongs to none.
    const bool isMember = member != looked_.cend() && member->startTicks == stat->startTicks;
    const Owner owner{stat->startTicks, isMember ? member->application : std::nullopt};
    // Replaces the entry of an earlier process that had this pid.
    known_.insert(pid, owner);
    return owner.application;
}

int LinuxProcessOwners::sessionLooks() const {
    const QMutexLocker lock(&mutex_);
    return sessionLooks_;
}

// Expects the caller to hold the mutex, as it rewrites both tables.
void LinuxProcessOwners::lookAtSession() {
    // Taken before the search, so a process that starts during it counts as later than the look
    // and causes a new one. An uptime of 500.25 seconds at 100 ticks gives 50025; a start at that
    // tick or after asks again.
    const std::optional<double> uptime = ProcFiles::uptimeSeconds(procRoot_);
    // Without the clock every process counts as started after the look: each asks afresh.
    lookedAtTicks_ = uptime ? static_cast<quint64>(*uptime * ProcFiles::ticksPerSecond()) : 0;
    looked_.clear();
    for (const SessionApplications::Application& application : applications_.find()) {
        for (const ProcStat& member : application.members)
            looked_.insert(member.pid, {member.startTicks, application.name});
    }
    // Started after the search, so a slow look still serves for its full time.
    lookedAt_.start();
    ++sessionLooks_;
    // The processes that ended (or whose pid went to another) are forgotten.
    known_.removeIf([this](const QHash<qint32, Owner>::iterator entry) {
        // Entries are pruned only during a look; until then a stale one is harmless, as
        // owningApplication compares start times.
        const std::optional<ProcStat> stat = ProcFiles::readStat(procRoot_, entry.key());
        return !stat || stat->startTicks != entry->startTicks;
    });
}
