/*
 * Refuses a plug change while either earlier moment lies from 0 up to, but not including, 45
 * seconds back; a missing moment doesn't block.
 */
#include "alerts/plug_quiet.h"

namespace PlugQuiet {

namespace {

bool withinQuiet(Date now, std::optional<Date> moment) {
    if (!moment) return false;
    const double elapsed = now.secondsSince(*moment);
    return elapsed >= 0 && elapsed < kQuietSeconds;
}

}  // namespace

bool allows(Date now, std::optional<Date> previousChange, std::optional<Date> lastStart) {
    return !withinQuiet(now, previousChange) && !withinQuiet(now, lastStart);
}

}  // namespace PlugQuiet
