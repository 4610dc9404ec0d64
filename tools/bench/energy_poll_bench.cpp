// Prints what one energy poll costs on this machine, as the open panel makes one every 30 s: the
// processor time of its two readings of every process's figures a moment apart, and of the
// executables and owners of the busy processes, asked the first time and again at the next poll,
// and of one look at the session's applications (which a process not seen before costs), the
// first time and at later looks. A few busy child processes make sure there are rows to look up.
// A figure for people, not a test: it asserts nothing.
//   kestrin_energy_bench [POLLS]   (default 6)
#include "platform/linux/linux_process_power.h"
#include "platform/linux/x11_window_list.h"
#include "power/significant_energy.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kDefaultPolls = 6;
constexpr int kBusyChildren = 3;
constexpr std::chrono::milliseconds kMoment{250};
constexpr std::chrono::milliseconds kBetweenPolls{LinuxProcessOwners::kSessionLookMs + 100};
constexpr double kTimeLimitSeconds = 10;
constexpr double kMillisecondsPerSecond = 1e3;
constexpr double kMillisecondsPerNanosecond = 1e-6;

double threadProcessorMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * kMillisecondsPerSecond +
           static_cast<double>(now.tv_nsec) * kMillisecondsPerNanosecond;
}

template <typename Work>
double processorMs(Work work) {
    const double start = threadProcessorMs();
    work();
    return threadProcessorMs() - start;
}

std::vector<pid_t> startBusyChildren() {
    std::vector<pid_t> children;
    for (int i = 0; i < kBusyChildren; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            volatile unsigned spin = 0;
            for (;;) spin = spin + 1;
        }
        if (child > 0) children.push_back(child);
    }
    return children;
}

// The owners' part of a poll: each busy process's executable and application, as the measurement
// asks them.
void askOwners(LinuxProcessOwners& owners, const QList<SignificantEnergy::Row>& rows) {
    for (const SignificantEnergy::Row& row : rows) {
        if (owners.executablePath(row.pid)) owners.owningApplication(row.pid);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int polls = argc > 1 ? std::max(2, QByteArray(argv[1]).toInt()) : kDefaultPolls;
    const std::vector<pid_t> children = startBusyChildren();

    LinuxProcessPower power("/proc", kMoment);
    X11WindowList windows;
    LinuxProcessOwners owners("/proc", windows);
    double readingsMs = 0;
    double firstOwnersMs = 0;
    double laterOwnersMs = 0;
    qsizetype rows = 0;
    for (int i = 0; i < polls; ++i) {
        // Past what the last look at the session serves, as polls 30 s apart are.
        std::this_thread::sleep_for(kBetweenPolls);
        QList<SignificantEnergy::Row> busy;
        readingsMs += processorMs([&] {
            busy = SignificantEnergy::parseTop(QString::fromLatin1(power.processList(kTimeLimitSeconds).value_or("")));
        }) / polls;
        rows += busy.size();
        // The first time these processes are asked about, then at the next poll (the panel polls
        // every 30 s; a second apart is already past what one look at the session serves).
        firstOwnersMs += processorMs([&] { askOwners(owners, busy); }) / polls;
        std::this_thread::sleep_for(kBetweenPolls);
        laterOwnersMs += processorMs([&] { askOwners(owners, busy); }) / polls;
    }

    // Looks at the session as the owners make them, on their own: every process's applications.
    SessionApplications session({"/proc", static_cast<quint32>(::getuid()), static_cast<qint32>(::getpid()),
                                 QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
                                 SessionDisplay::current()},
                                windows);
    qsizetype found = 0;
    const double firstLookMs = processorMs([&] { found = session.find().size(); });
    double laterLookMs = 0;
    for (int i = 0; i < polls; ++i) laterLookMs += processorMs([&] { session.find(); }) / polls;

    for (const pid_t child : children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    std::printf("energy poll, processor time of the measuring thread (mean of %d polls, %.0f busy processes each)\n",
                polls, static_cast<double>(rows) / polls);
    std::printf("the two process readings %.1f ms; their owners %.1f ms the first time, %.1f ms at the next poll\n",
                readingsMs, firstOwnersMs, laterOwnersMs);
    std::printf("a look at the session (%lld applications among %lld processes): %.1f ms the first time, "
                "%.1f ms at a later look\n",
                static_cast<long long>(found), static_cast<long long>(QDir("/proc").entryList({"[0-9]*"}).size()),
                firstLookMs, laterLookMs);
    return 0;
}
