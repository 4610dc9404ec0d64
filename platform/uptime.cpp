#include "platform/uptime.h"

#include <ctime>

namespace {

constexpr double kNanosecondsPerSecond = 1e9;

}  // namespace

Uptime& Uptime::system() {
    static SystemUptime uptime;
    return uptime;
}

double SystemUptime::seconds() const {
    // CLOCK_MONOTONIC, not CLOCK_BOOTTIME: the time spent suspended must not count.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / kNanosecondsPerSecond;
}
