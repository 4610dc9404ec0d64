/*
 * Holds the process-wide version in one plain global, 26 until set.
 */
#include "platform/platform_version.h"

namespace {
PlatformVersion gCurrent;
}  // namespace

PlatformVersion PlatformVersion::current() {
    return gCurrent;
}

void PlatformVersion::setCurrent(PlatformVersion version) {
    gCurrent = version;
}
