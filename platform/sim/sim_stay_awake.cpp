/*
 * Keeps a sleep lock as a flag in memory and turns display requests into report lines. The flag is
 * read and changed only under the mutex.
 */
#include "platform/sim/sim_stay_awake.h"

#include "platform/sim/sim_fixture.h"

#include <cstdio>

namespace {

void report(const char* line) {
    std::fprintf(stderr, "[qa] %s\n", line);
    std::fflush(stderr);
}

}  // namespace

bool SimSleepLock::grant(const char* member) const {
    const auto grants = SimFixture::readObject(folder_, kFile);
    return grants && grants->value(QLatin1String(member)).toBool(false);
}

bool SimSleepLock::take(bool mayAsk) {
    QMutexLocker locker(&mutex_);
    if (isHeld_) return true;
    // "whenAsked" counts only if the caller may ask. A lock already held has returned above, so
    // withdrawing a grant does not end it.
    if (!grant("withoutAsking") && !(mayAsk && grant("whenAsked"))) return false;
    isHeld_ = true;
    report("sleep lock taken");
    return true;
}

void SimSleepLock::release() {
    QMutexLocker locker(&mutex_);
    // A second release reports nothing, so each "released" line pairs with one "taken" line.
    if (!isHeld_) return;
    isHeld_ = false;
    report("sleep lock released");
}

bool SimSleepLock::isHeld() {
    QMutexLocker locker(&mutex_);
    return isHeld_;
}

bool SimSleepLock::canTakeWithoutAsking() {
    return grant("withoutAsking");
}

void SimDisplayAwake::sleepDisplayNow() {
    report("display sleep");
}

void SimDisplayAwake::holdSystem(const QString&) {
    report("display awake on");
}

void SimDisplayAwake::releaseSystem() {
    report("display awake off");
}
