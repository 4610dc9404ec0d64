/*
 * Turns the text files under a proc root into process records and system-wide figures. readStat
 * fetches a file with readSmallFile and passes it to parseStat; startDate joins a process's start
 * ticks with the boot time by way of ticksPerSecond. The cached tick rate is the only state. An
 * unreadable file or malformed number gives nullopt, so callers can tell a failure from a real
 * zero.
 */
#include "platform/linux/proc_stat.h"

#include "platform/outside_file.h"

#include <QDir>

#include <algorithm>

#include <unistd.h>

namespace {

constexpr quint64 kKernelThreadFlag = 0x00200000;  // PF_KTHREAD
constexpr qint64 kLargestProcFileBytes = 1 << 20;

// Field positions after the name: state is 0, so the kernel's field n is n - 3.
constexpr int kPpidField = 1;
constexpr int kTtyField = 4;
constexpr int kFlagsField = 6;
constexpr int kUtimeField = 11;
constexpr int kStimeField = 12;
// The start time is field 22 in the kernel's numbering, which begins at 1, hence 22 - 3 = 19.
constexpr int kStartTimeField = 19;

std::optional<quint64> unsignedField(const QList<QByteArray>& fields, int index) {
    // A line cut short gives nothing instead of an access past the end of the list.
    if (index >= fields.size()) return std::nullopt;
    bool ok = false;
    const quint64 value = fields[index].toULongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// The signed counterpart of unsignedField, for the parent pid and terminal number, which the
// kernel prints as signed integers.
std::optional<qint64> signedField(const QList<QByteArray>& fields, int index) {
    if (index >= fields.size()) return std::nullopt;
    bool ok = false;
    const qint64 value = fields[index].toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

bool ProcStat::isKernelThread() const {
    return (flags & kKernelThreadFlag) != 0;
}

namespace ProcFiles {

std::optional<ProcStat> parseStat(const QByteArray& line) {
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    // "42 (a) b) S 1" has the name "a) b", from the first '(' to the last ')'. The first test also
    // refuses a line with nothing before the '(', where the pid belongs.
    if (open <= 0 || close < open) return std::nullopt;
    bool ok = false;
    const qint32 pid = line.left(open).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    // simplified() removes the space after ')', which puts the state at index 0, where the field
    // constants expect it. Without it every index would be off by one.
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    auto ppid = signedField(fields, kPpidField);
    auto tty = signedField(fields, kTtyField);
    auto flags = unsignedField(fields, kFlagsField);
    auto utime = unsignedField(fields, kUtimeField);
    auto stime = unsignedField(fields, kStimeField);
    auto start = unsignedField(fields, kStartTimeField);
    // One missing field rejects the whole record, so a zero in a ProcStat from here is a value the
    // kernel reported.
    if (!ppid || !tty || !flags || !utime || !stime || !start) return std::nullopt;
    ProcStat stat;
    stat.pid = pid;
    stat.comm = QString::fromUtf8(line.mid(open + 1, close - open - 1));
    stat.ppid = static_cast<qint32>(*ppid);
    stat.ttyNr = static_cast<qint32>(*tty);
    stat.flags = *flags;
    stat.utimeTicks = *utime;
    stat.stimeTicks = *stime;
    stat.startTicks = *start;
    return stat;
}

// Read as an outside file: a regular file only (a desktop entry another process names could be a
// FIFO), without waiting, up to 1 MiB.
std::optional<QByteArray> readSmallFile(const QString& path) {
    return OutsideFile::read(path, kLargestProcFileBytes);
}

std::optional<ProcStat> readStat(const QString& procRoot, qint32 pid) {
    auto bytes = readSmallFile(QString("%1/%2/stat").arg(procRoot).arg(pid));
    if (!bytes) return std::nullopt;
    auto stat = parseStat(bytes->trimmed());
    // The pid inside the file has to agree with the directory it was read from, so a record is not
    // filed under the wrong process.
    if (!stat || stat->pid != pid) return std::nullopt;
    return stat;
}

QList<qint32> pids(const QString& procRoot) {
    QList<qint32> list;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint32 pid = entry.toInt(&ok);
        // Other directories such as "sys" or "self" fail the number conversion and are left out.
        if (ok && pid > 0) list.append(pid);
    }
    // The directory listing is ordered by name, which puts "10" before "9"; this makes the order
    // numeric.
    std::sort(list.begin(), list.end());
    return list;
}

std::optional<quint64> busyTicks(const QString& procRoot) {
    auto bytes = readSmallFile(procRoot + "/stat");
    if (!bytes) return std::nullopt;
    for (const QByteArray& line : bytes->split('\n')) {
        // The trailing space picks the total line and passes over the per-CPU lines "cpu0", "cpu1"
        // and so on.
        if (!line.startsWith("cpu ")) continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        // cpu user nice system idle iowait irq softirq steal (guest time is inside user).
        constexpr int kIdle = 4;
        constexpr int kIowait = 5;
        constexpr int kLastCounted = 8;
        quint64 busy = 0;
        // Starts at 1 to skip the label and stops early when the line has fewer columns. "cpu 100
        // 0 50 800 20 5 5 0" gives 100 + 0 + 50 + 5 + 5 + 0 = 160, leaving out 800 idle and 20
        // iowait.
        for (int index = 1; index < fields.size() && index <= kLastCounted; ++index) {
            if (index == kIdle || index == kIowait) continue;
            bool ok = false;
            busy += fields[index].toULongLong(&ok);
            if (!ok) return std::nullopt;
        }
        return busy;
    }
    return std::nullopt;
}

std::optional<qint64> bootTime(const QString& procRoot) {
    auto bytes = readSmallFile(procRoot + "/stat");
    if (!bytes) return std::nullopt;
    for (const QByteArray& line : bytes->split('\n')) {
        if (!line.startsWith("btime ")) continue;
        bool ok = false;
        const qint64 seconds = line.mid(6).trimmed().toLongLong(&ok);
        if (ok) return seconds;
    }
    return std::nullopt;
}

std::optional<double> uptimeSeconds(const QString& procRoot) {
    auto bytes = readSmallFile(procRoot + "/uptime");
    if (!bytes) return std::nullopt;
    bool ok = false;
    // "5000.25 19000.10" gives 5000.25. An empty file yields an empty first field, which fails the
    // conversion.
    const double seconds = bytes->simplified().split(' ').value(0).toDouble(&ok);
    if (!ok) return std::nullopt;
    return seconds;
}

double ticksPerSecond() {
    // Worked out once, on the first call, and the initialisation of a local static is thread-safe.
    // The fallback also keeps the value above zero, which startDate needs because it divides by
    // it.
    static const double ticks = [] {
        const long value = sysconf(_SC_CLK_TCK);
        constexpr double kUsualTicks = 100.0;
        return value > 0 ? static_cast<double>(value) : kUsualTicks;
    }();
    return ticks;
}

Date startDate(qint64 bootTime, quint64 startTicks) {
    // With a boot time of 1700000000 and 2550 start ticks at 100 per second, the process started
    // at 1700000025.5. Dividing as doubles keeps the fraction of a second.
    return Date::fromUnixSeconds(static_cast<double>(bootTime) + static_cast<double>(startTicks) / ticksPerSecond());
}

}  // namespace ProcFiles
