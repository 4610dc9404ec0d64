/*
 * Holds the last accepted reading and puts each offered one through the injected test before
 * storing it. A reading that passes goes through the same setter that callers may use directly, so
 * both routes emit the two signals around the assignment. The two static tests compare rounded
 * display units instead of raw doubles, after settling the cases where a reading is absent.
 */
#include "battery/live_value.h"

#include "battery/rounding.h"

#include <cmath>

namespace {

constexpr double kTenthsPerWatt = 10.0;
constexpr double kHundredthsPerVolt = 100.0;

// Both present, both absent, or exactly one present (which is always a change).
enum class Presence { both, neither, one };

Presence presence(const std::optional<LiveReading>& held, const std::optional<LiveReading>& offered) {
    if (held && offered) return Presence::both;
    if (!held && !offered) return Presence::neither;
    return Presence::one;
}

}  // namespace

LiveValue::LiveValue(ChangeTest changed, QObject* parent) : QObject(parent), changed_(std::move(changed)) {}

bool LiveValue::update(const std::optional<LiveReading>& reading) {
    if (!changed_(reading_, reading)) return false;
    setReading(reading);
    return true;
}

void LiveValue::setReading(const std::optional<LiveReading>& reading) {
    Q_EMIT aboutToChange();
    reading_ = reading;
    Q_EMIT readingChanged();
}

bool LiveValue::panelChanged(const std::optional<LiveReading>& held,
                             const std::optional<LiveReading>& offered) {
    switch (presence(held, offered)) {
        case Presence::neither:
            return false;
        case Presence::one:
            return true;
        case Presence::both:
            break;
    }
    // Both readings exist here, since the other cases have returned. Watts are compared in tenths:
    // 7.36 and 7.44 both round to 74 and count as equal, while 7.46 gives 75.
    if (roundHalfAwayFromZero(held->watts * kTenthsPerWatt) !=
        roundHalfAwayFromZero(offered->watts * kTenthsPerWatt))
        return true;
    return roundHalfAwayFromZero(held->volts * kHundredthsPerVolt) !=
           roundHalfAwayFromZero(offered->volts * kHundredthsPerVolt);
}

bool LiveValue::menuChanged(const std::optional<LiveReading>& held,
                            const std::optional<LiveReading>& offered) {
    switch (presence(held, offered)) {
        case Presence::neither:
            return false;
        case Presence::one:
            return true;
        case Presence::both:
            break;
    }
    // The sign goes before rounding, so -7.6 and 8.2 both give 8 and count as no change.
    return roundHalfAwayFromZero(std::fabs(held->watts)) != roundHalfAwayFromZero(std::fabs(offered->watts));
}
