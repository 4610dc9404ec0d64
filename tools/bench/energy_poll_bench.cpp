// Prints what one energy poll costs on this machine, as the open panel makes one every 30 s: the
// processor time of one SignificantEnergy::measure over /proc (two readings of every process's
// figures a moment apart, then the executables and owners of the busy ones), for the first poll
// and the polls after it, beside the floor: the two readings alone. A few busy child processes
// make sure there are rows to look up. A figure for people, not a test: it asserts nothing.
//   kestrin_energy_bench [POLLS]   (default 6)
#include "platform/linux/linux_process_power.h"
#include "platform/linux/x11_window_list.h"
#include "power/significant_energy.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kDefaultPolls = 6;
constexpr int kBusyChildren = 3;
constexpr std::chrono::milliseconds kMoment{250};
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
            for (volatile unsigned spin = 0;; spin = spin + 1) {
            }
        }
        if (child > 0) children.push_back(child);
    }
    return children;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int polls = argc > 1 ? std::max(2, QByteArray(argv[1]).toInt()) : kDefaultPolls;
    const std::vector<pid_t> children = startBusyChildren();

    LinuxProcessPower power("/proc", kMoment);
    X11WindowList windows;
    LinuxProcessOwners owners("/proc", windows);
    const qint64 ownPid = QCoreApplication::applicationPid();
    std::vector<double> pollMs;
    int rows = 0;
    for (int i = 0; i < polls; ++i) {
        pollMs.push_back(processorMs([&] {
            rows = static_cast<int>(SignificantEnergy::measure(ownPid, 0, 1000, power, owners).size());
        }));
    }
    double floorMs = 0;
    for (int i = 0; i < polls; ++i) floorMs += processorMs([&] { power.processList(10); }) / polls;
    double laterMs = 0;
    for (int i = 1; i < polls; ++i) laterMs += pollMs[static_cast<size_t>(i)] / (polls - 1);

    for (const pid_t child : children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    std::printf("energy poll, processor time of the measuring thread (%d polls, %d applications listed)\n", polls,
                rows);
    std::printf("first poll %.1f ms; each later poll %.1f ms; the two process readings alone %.1f ms\n",
                pollMs.front(), laterMs, floorMs);
    return 0;
}
