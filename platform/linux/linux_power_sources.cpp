/*
 * Describes the laptop battery as a property dictionary, asking UPower on the system bus first and
 * turning to sysfs when that gives no usable battery. describeUPowerDevice and describeSysfs map
 * the two inputs to the same keys through shared helpers, so a caller need not know which one
 * answered. Times and the charged flag are left out when they are unknown, not filled with a
 * default. The critical action is a separate question to UPower and has no sysfs counterpart.
 */
#include "platform/linux/linux_power_sources.h"

#include "platform/linux/system_bus.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace {

using SysfsPowerSupplies::ChargeStatus;

const QString kDisplayDevicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");

// UPower's device kinds and states.
constexpr uint kDeviceTypeBattery = 2;
constexpr uint kStateUnknown = 0;
constexpr uint kStateCharging = 1;
constexpr uint kStateFullyCharged = 4;

constexpr qint64 kSecondsPerMinute = 60;
constexpr qint64 kFullPercent = 100;

using SystemBus::booleanIn;
using SystemBus::numberIn;

// Whole minutes, rounded; nothing unless positive.
std::optional<qint64> minutesFromSeconds(std::optional<double> seconds) {
    // NaN has to be stopped here: both range comparisons below are false for it, so it would reach
    // the integer cast, whose result is then undefined.
    if (!seconds || !std::isfinite(*seconds)) return std::nullopt;
    const double minutes = std::round(*seconds / kSecondsPerMinute);
    // The test is made on the rounded value: 29 seconds round to 0 and give nothing, 30 give 1,
    // 5400 give 90. UPower's 0 for an unknown time is dropped the same way.
    if (minutes < 1 || minutes > static_cast<double>(std::numeric_limits<qint32>::max())) return std::nullopt;
    return static_cast<qint64>(minutes);
}

std::optional<qint64> minutesFromSeconds(std::optional<qint64> seconds) {
    if (!seconds) return std::nullopt;
    // The explicit optional<double> selects the overload above; a bare double would convert to
    // either parameter type and be ambiguous.
    return minutesFromSeconds(std::optional<double>(static_cast<double>(*seconds)));
}

void setMinutes(PropertyDictionary& description, const QString& key, std::optional<qint64> minutes) {
    // A missing key means "unknown", so readers of the dictionary must expect its absence.
    if (minutes) description[key] = PropertyValue::signedInteger(*minutes);
}

QString powerSourceState(bool isOnBattery) {
    return isOnBattery ? QStringLiteral("Battery Power") : QStringLiteral("AC Power");
}

// The capacity is given in percent with a maximum of 100, so 57 stands for 57 of 100 and not for
// an amount of energy.
PropertyDictionary internalBattery(qint64 percent) {
    return {
        {"Type", PropertyValue::text("InternalBattery")},
        {"Current Capacity", PropertyValue::signedInteger(percent)},
        {"Max Capacity", PropertyValue::signedInteger(kFullPercent)},
    };
}

// The type has no default: a device without one compares unequal and is refused. The power-supply
// flag keeps out batteries that feed only a peripheral.
bool isPresentBattery(const QVariantMap& device) {
    // Daemons that leave out a flag mean the usual: present, and powering the machine.
    return numberIn(device, "Type") == kDeviceTypeBattery && booleanIn(device, "IsPresent").value_or(true) &&
           booleanIn(device, "PowerSupply").value_or(true);
}

}  // namespace

LinuxPowerSources::LinuxPowerSources(const QString& sysfsRoot)
    : LinuxPowerSources(std::make_shared<PowerSupplyReader>(sysfsRoot)) {}

LinuxPowerSources::LinuxPowerSources(std::shared_ptr<PowerSupplyReader> supplies)
    : supplies_(std::move(supplies)) {}

std::optional<std::vector<PropertyDictionary>> LinuxPowerSources::sources() {
    // A failure at any step of the UPower path ends up here as nothing and leads to sysfs. The
    // result is therefore always a list; an empty one stands for no battery or an unknown charge.
    if (auto upower = fromUPower()) return std::vector<PropertyDictionary>{std::move(*upower)};
    return fromSysfs();
}

std::optional<PowerSources::CriticalAction> LinuxPowerSources::criticalAction() {
    const auto reply = SystemBus::call(SystemBus::kUPowerService, SystemBus::kUPowerPath,
                                       SystemBus::kUPowerInterface, QStringLiteral("GetCriticalAction"));
    // The emptiness test must precede first(), which requires at least one element.
    if (!reply || reply->isEmpty()) return std::nullopt;
    return criticalActionNamed(reply->first().toString());
}

std::optional<PowerSources::CriticalAction> LinuxPowerSources::criticalActionNamed(const QString& name) {
    static const QHash<QString, CriticalAction> kActions = {
        {QStringLiteral("Suspend"), CriticalAction::sleep},
        {QStringLiteral("HybridSleep"), CriticalAction::hybridSleep},
        {QStringLiteral("Hibernate"), CriticalAction::hibernate},
        {QStringLiteral("PowerOff"), CriticalAction::powerOff},
        {QStringLiteral("Ignore"), CriticalAction::nothing},
    };
    // The match is exact and case-sensitive, so "suspend" finds nothing although "Suspend" does.
    const auto found = kActions.constFind(name);
    if (found == kActions.cend()) return std::nullopt;
    return *found;
}

std::optional<PropertyDictionary> LinuxPowerSources::describeUPowerDevice(const QVariantMap& device,
                                                                          bool isOnBattery) {
    if (!isPresentBattery(device)) return std::nullopt;
    const auto percentage = numberIn(device, "Percentage");
    // A percentage outside 0 to 100 refuses the whole device instead of being clamped, which lets
    // the caller try the next one. Accepted values are rounded, so 56.5 is shown as 57.
    if (!percentage || !std::isfinite(*percentage) || *percentage < 0 || *percentage > kFullPercent)
        return std::nullopt;
    PropertyDictionary description = internalBattery(std::llround(*percentage));
    description["Power Source State"] = PropertyValue::text(powerSourceState(isOnBattery));
    const auto state = numberIn(device, "State");
    // A missing state compares unequal and reads as not charging. State 4 gives charging false and
    // charged true; state 0 or none gives charging false and no charged key at all.
    description["Is Charging"] = PropertyValue::boolean(state == kStateCharging);
    if (state && *state != kStateUnknown)
        description["Is Charged"] = PropertyValue::boolean(*state == kStateFullyCharged);
    setMinutes(description, "Time to Empty", minutesFromSeconds(numberIn(device, "TimeToEmpty")));
    setMinutes(description, "Time to Full Charge", minutesFromSeconds(numberIn(device, "TimeToFull")));
    return description;
}

std::optional<PropertyDictionary> LinuxPowerSources::describeSysfs(const SysfsPowerSupplies::Supplies& supplies) {
    // The battery is tested before its percent is read; both dereferences below rely on this line.
    if (!supplies.battery || !supplies.battery->chargePercent) return std::nullopt;
    const SysfsPowerSupplies::BatteryReading& battery = *supplies.battery;
    const SysfsPowerSupplies::ExternalPower& external = supplies.external;
    PropertyDictionary description = internalBattery(*battery.chargePercent);
    // When it cannot be told whether external power is connected, the key is left out. The answer
    // is inverted, because the helper asks for "on battery".
    if (const auto connected = SysfsPowerSupplies::isExternalPowerConnected(external, battery.status))
        description["Power Source State"] = PropertyValue::text(powerSourceState(!*connected));
    description["Is Charging"] = PropertyValue::boolean(battery.status == ChargeStatus::Charging);
    if (battery.status != ChargeStatus::Unknown)
        description["Is Charged"] = PropertyValue::boolean(battery.status == ChargeStatus::Full);
    setMinutes(description, "Time to Empty", minutesFromSeconds(battery.secondsToEmpty));
    setMinutes(description, "Time to Full Charge", minutesFromSeconds(battery.secondsToFull));
    return description;
}

// The daemon's display device aggregates every laptop battery; when it shows none,
// the first battery that powers the machine is taken.
std::optional<PropertyDictionary> LinuxPowerSources::fromUPower() const {
    // The flag belongs to the daemon, not to a device, so it is read once and passed to each
    // description tried below.
    const auto onBattery = SystemBus::property(SystemBus::kUPowerService, SystemBus::kUPowerPath,
                                               SystemBus::kUPowerInterface, "OnBattery");
    // An answer of another type counts as no answer, since toBool would quietly convert it.
    if (!onBattery || onBattery->typeId() != QMetaType::Bool) return std::nullopt;
    const bool isOnBattery = onBattery->toBool();
    if (const auto display = SystemBus::properties(SystemBus::kUPowerService, kDisplayDevicePath,
                                                   SystemBus::kUPowerDeviceInterface)) {
        // A display device that is not a present battery with a valid percentage does not end the
        // search; the single devices come next.
        if (auto description = describeUPowerDevice(*display, isOnBattery)) return description;
    }
    const auto devices = SystemBus::upowerDevices();
    if (!devices) return std::nullopt;
    // The daemon's own order decides, and batteries after the first usable one are not added to
    // it.
    for (const QVariantMap& device : *devices) {
        if (auto description = describeUPowerDevice(device, isOnBattery)) return description;
    }
    return std::nullopt;
}

std::vector<PropertyDictionary> LinuxPowerSources::fromSysfs() {
    // Works on the reader's supplies, which may be shared with another object, so nothing here may
    // assume to be its only user.
    auto description = describeSysfs(supplies_->recent());
    if (!description) return {};
    return {std::move(*description)};
}
