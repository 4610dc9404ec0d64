/*
 * Derives what the user is shown from a snapshot's stored values: power, health, hold state and
 * short localized texts. The methods change nothing and build on each other: powerW() feeds the
 * hold check and the status line, and healthPercent() feeds the condition word. Absent inputs lead
 * to an absent result, a 0 or a more general text.
 */
#include "battery/battery_snapshot.h"

#include "battery/formatting.h"
#include "battery/rounding.h"
#include "platform/localization.h"

#include <QStringList>

#include <cmath>

namespace {

constexpr qint64 kNormalHealthPercent = 80;
constexpr qint64 kHighestHeldPercent = 99;
constexpr double kHeldPowerToleranceW = 0.5;  // above this the battery is helping the adapter
constexpr double kSettleGraceSeconds = 20.0;  // the hold notice waits this long after plug-in
constexpr qint64 kHoursPerDay = 24;

}  // namespace

QString PowerAdapterInfo::summary() const {
    QStringList parts;
    if (watts) parts.append(QString::number(*watts) + "W");
    if (name && !name->isEmpty()) {
        // An empty name counts as missing, so the description can take its place. The two are
        // never shown together.
        parts.append(*name);
    } else if (description && !description->isEmpty()) {
        parts.append(*description);
    }
    if (parts.isEmpty()) return localized("Connected");
    return parts.join(QString::fromUtf8(" · "));
}

std::optional<QString> LifetimeStats::operatingTimeText() const {
    if (!operatingHours || *operatingHours < 1) return std::nullopt;
    // From 24 hours the text splits into days and the remainder: 53 becomes 2 d 5 h, and 24
    // becomes 1 d 0 h.
    if (*operatingHours >= kHoursPerDay) {
        return localized("%lld d %lld h", {*operatingHours / kHoursPerDay, *operatingHours % kHoursPerDay});
    }
    return localized("%lld h", {*operatingHours});
}

std::optional<double> BatterySnapshot::powerW() const {
    // A live figure wins over the product, which needs both factors. At 12 V and -1.5 A the
    // product is -18 W, meaning discharge.
    if (livePowerW) return livePowerW;
    if (voltageV && amperageA) return *voltageV * *amperageA;
    return std::nullopt;
}

std::optional<qint64> BatterySnapshot::healthPercent() const {
    // A figure outside 1-100 is ignored rather than clamped, and the capacities decide instead.
    if (appleMaximumCapacityPercent && *appleMaximumCapacityPercent >= 1 &&
        *appleMaximumCapacityPercent <= 100) {
        return *appleMaximumCapacityPercent;
    }
    if (designCapacitymAh <= 0) return std::nullopt;
    // The smoothed capacity is preferred, with the raw one used when it is 0. A capacity of 5100
    // over a design of 5000 rounds to 102 and is reported as 100.
    qint64 capacity = nominalCapacitymAh > 0 ? nominalCapacitymAh : currentMaxCapacitymAh;
    if (capacity <= 0) return std::nullopt;
    const double ratio = static_cast<double>(capacity) / static_cast<double>(designCapacitymAh) * 100.0;
    return std::min<qint64>(roundHalfAwayFromZero(ratio), 100);
}

qint64 BatterySnapshot::measuredHealthPercent() const {
    // Here 0 means unknown, whereas healthPercent() returns nothing. A new pack can exceed its
    // design, so 5200 over 5000 stays 104.
    if (designCapacitymAh <= 0 || currentMaxCapacitymAh <= 0) return 0;
    return roundHalfAwayFromZero(static_cast<double>(currentMaxCapacitymAh) /
                                 static_cast<double>(designCapacitymAh) * 100.0);
}

QString conditionForHealth(std::optional<qint64> healthPercent) {
    if (!healthPercent || *healthPercent < 1) return localized("Unknown");
    if (*healthPercent >= kNormalHealthPercent) return localized("Normal");
    return localized("Service Recommended");
}

QString BatterySnapshot::condition() const {
    return conditionForHealth(healthPercent());
}

bool BatterySnapshot::isHeldAtLimit() const {
    if (!isPluggedIn || isCharging || isFullyCharged) return false;
    if (percent > kHighestHeldPercent) return false;
    const auto power = powerW();
    // Unknown power does not rule out a hold. A known flow over 0.5 W in either direction does,
    // since the battery is then not resting.
    return !power || std::fabs(*power) <= kHeldPowerToleranceW;
}

bool BatterySnapshot::isSettledAtLimit(std::optional<double> secondsSincePlugIn) const {
    // An unknown plug-in time counts as not settled, so the notice stays away until the wait can
    // be confirmed.
    return isHeldAtLimit() && secondsSincePlugIn && *secondsSincePlugIn >= kSettleGraceSeconds;
}

QString BatterySnapshot::statusText() const {
    // The order of the checks matters: a full battery on the adapter is reported as such before
    // any wattage is considered.
    if (isFullyCharged && isPluggedIn) return localized("Not charging — fully charged");
    const auto power = powerW();
    if (!power) {
        if (isCharging) return localized("Charging");
        return isPluggedIn ? localized("Not charging") : localized("Discharging");
    }
    // The sign is dropped because the wording already gives the direction.
    const double magnitude = std::fabs(*power);
    const QString watts = formatNumber(magnitude, 1);
    if (isCharging) return localized("Charging with %@ W", {watts});
    if (isPluggedIn) {
        // Plugged in yet not charging, a flow above the tolerance is described as coming from the
        // battery. At 0.3 W the line just says it is not charging.
        if (magnitude > kHeldPowerToleranceW) return localized("On power · %@ W from battery", {watts});
        return localized("Not charging");
    }
    return localized("Discharging with %@ W", {watts});
}
