/*
 * Writes the text files that readers of /proc, /sys and desktop entries expect, below a temporary
 * folder whose paths are handed to the code under test. `setClock()` sets the machine-wide
 * counters, and `add()` creates a process's folder and files, so it comes before `setCpu()` or
 * `executable()` for that pid. The processes are remembered so that a new CPU count can rewrite
 * the whole stat line.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include "platform/linux/proc_stat.h"

// A small fake /proc, /sys and applications folder in a temporary directory, written by the test.
class FakeProc {
public:
    // Start times count from here: a process with `startedAtUptime` 10 began at 1700000010.
    static constexpr qint64 kBootTime = 1700000000;
    static constexpr quint64 kKernelThreadFlag = 0x00200000;

    struct Process {
        qint32 pid = 0;
        QString comm;
        quint32 uid = 1000;
        QString cgroup = "/user.slice/user-1000.slice/session-2.scope";
        double startedAtUptime = 10;
        quint64 cpuTicks = 0;
        // Written to the file byte for byte, so the test supplies the zero bytes that separate
        // entries.
        QByteArray environ;
        qint32 ttyNr = 0;
        quint64 flags = 0;
        qint32 ppid = 1;
    };

    FakeProc() {
        QDir(root_.path()).mkpath("proc");
        QDir(root_.path()).mkpath("sys/class/powercap");
        QDir(root_.path()).mkpath("applications");
    }

    QString proc() const { return root_.filePath("proc"); }
    QString sys() const { return root_.filePath("sys"); }
    QString applications() const { return root_.filePath("applications"); }

    // Fractions of a tick are cut off: at 100 ticks per second, 0.019 s gives 1.
    static quint64 ticks(double seconds) {
        return static_cast<quint64>(seconds * ProcFiles::ticksPerSecond());
    }

    // The clock and the work done: `busyTicks` of user time; the I/O wait grows with the clock (a
    // tenth of every second), and is never busy time.
    void setClock(double uptimeSeconds, quint64 busyTicks) {
        write("proc/uptime", QByteArray::number(uptimeSeconds, 'f', 2) + " 0.00\n");
        const quint64 iowait = ticks(uptimeSeconds / 10);
        // The idle field stays at 99999. With 100 ticks per second, `setClock(100, 500)` writes
        // 500 user ticks and 1000 of I/O wait, from 100 / 10 = 10 seconds.
        write("proc/stat", "cpu  " + QByteArray::number(busyTicks) + " 0 0 99999 " + QByteArray::number(iowait) +
                               " 0 0 0 0 0\ncpu0 0 0 0 0 0 0 0 0 0 0\nbtime " + QByteArray::number(kBootTime) + "\n");
    }

    void add(const Process& process) {
        processes_.insert(process.pid, process);
        const QString folder = QString("proc/%1").arg(process.pid);
        QDir(root_.path()).mkpath(folder);
        // Only the first two IDs, real and effective, carry the uid; the saved and filesystem ones
        // are 0.
        write(folder + "/status", "Name:\t" + process.comm.toUtf8() + "\nUid:\t" +
                                      QByteArray::number(process.uid) + "\t" +
                                      QByteArray::number(process.uid) + "\t0\t0\n");
        write(folder + "/cgroup", "0::" + process.cgroup.toUtf8() + "\n");
        write(folder + "/environ", process.environ);
        writeStat(process);
    }

    // The pid must have been added: for an unknown one, operator[] would create a default process
    // with pid 0.
    void setCpu(qint32 pid, quint64 cpuTicks) {
        processes_[pid].cpuTicks = cpuTicks;
        writeStat(processes_[pid]);
    }

    // /proc/<pid>/exe as a link to `path` (which need not exist).
    void executable(qint32 pid, const QString& path) {
        QFile::link(path, root_.filePath(QString("proc/%1/exe").arg(pid)));
    }

    void desktopFile(const QString& id, const QByteArray& entry) {
        write("applications/" + id + ".desktop", "[Desktop Entry]\nType=Application\n" + entry);
    }

    // A powercap zone; `energy` empty makes energy_uj a folder, which cannot be read as a file.
    void zone(const QString& zone, const QString& name, std::optional<quint64> energy, quint64 range) {
        const QString folder = "sys/class/powercap/" + zone;
        QDir(root_.path()).mkpath(folder);
        write(folder + "/name", name.toUtf8() + "\n");
        write(folder + "/max_energy_range_uj", QByteArray::number(range) + "\n");
        if (energy) {
            write(folder + "/energy_uj", QByteArray::number(*energy) + "\n");
        } else {
            QDir(root_.path()).mkpath(folder + "/energy_uj");
        }
    }

private:
    void writeStat(const Process& p) {
        // The fields are positional: flags is the 9th, the CPU ticks all go into user time, the
        // 14th, and the start time is the 22nd. The name stands in brackets unescaped, so it may
        // contain spaces.
        const QByteArray line = QByteArray::number(p.pid) + " (" + p.comm.toUtf8() + ") S " +
                                QByteArray::number(p.ppid) + " " +
                                QByteArray::number(p.pid) + " " + QByteArray::number(p.pid) + " " +
                                QByteArray::number(p.ttyNr) + " -1 " + QByteArray::number(p.flags) +
                                " 0 0 0 0 " + QByteArray::number(p.cpuTicks) + " 0 0 0 20 0 1 0 " +
                                QByteArray::number(ticks(p.startedAtUptime)) + " 1000 100 0\n";
        write(QString("proc/%1/stat").arg(p.pid), line);
    }

    // Folders are not created here and a failed open is silent, so callers make the folder first.
    void write(const QString& relative, const QByteArray& bytes) {
        QFile file(root_.filePath(relative));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
    }

    // Deletes the whole tree with this object, so its paths must not outlive it.
    QTemporaryDir root_;
    QHash<qint32, Process> processes_;
};
