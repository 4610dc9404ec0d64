#pragma once

#include <QtGlobal>

#include <cmath>
#include <limits>

// Rounds to the nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3).
// Not a non-finite value: NaN gives 0 and infinities clamp to the 64-bit range.
inline qint64 roundHalfAwayFromZero(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9.2e18;
    if (value >= kLimit) return std::numeric_limits<qint64>::max();
    if (value <= -kLimit) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::round(value));  // std::round rounds halves away from zero
}
