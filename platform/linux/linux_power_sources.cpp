#include "platform/linux/linux_power_sources.h"

#include "platform/linux/system_bus.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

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

// A D-Bus integer or real as a real; nothing for other kinds.
std::optional<double> numberIn(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    switch (value.typeId()) {
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return value.toDouble();
        default:
            return std::nullopt;
    }
}

std::optional<bool> booleanIn(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

// Whole minutes, rounded; nothing unless positive.
std::optional<qint64> minutesFromSeconds(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds)) return std::nullopt;
    const double minutes = std::round(*seconds / kSecondsPerMinute);
    if (minutes < 1 || minutes > static_cast<double>(std::numeric_limits<qint32>::max())) return std::nullopt;
    return static_cast<qint64>(minutes);
}

std::optional<qint64> minutesFromSeconds(std::optional<qint64> seconds) {
    if (!seconds) return std::nullopt;
    return minutesFromSeconds(std::optional<double>(static_cast<double>(*seconds)));
}

void setMinutes(PropertyDictionary& description, const QString& key, std::optional<qint64> minutes) {
    if (minutes) description[key] = PropertyValue::signedInteger(*minutes);
}

QString powerSourceState(bool isOnBattery) {
    return isOnBattery ? QStringLiteral("Battery Power") : QStringLiteral("AC Power");
}

PropertyDictionary internalBattery(qint64 percent) {
    return {
        {"Type", PropertyValue::text("InternalBattery")},
        {"Current Capacity", PropertyValue::signedInteger(percent)},
        {"Max Capacity", PropertyValue::signedInteger(kFullPercent)},
    };
}

bool isPresentBattery(const QVariantMap& device) {
    // Daemons that leave out a flag mean the usual: present, and powering the machine.
    return numberIn(device, "Type") == kDeviceTypeBattery && booleanIn(device, "IsPresent").value_or(true) &&
           booleanIn(device, "PowerSupply").value_or(true);
}

}  // namespace

LinuxPowerSources::LinuxPowerSources(QString sysfsRoot) : sysfsRoot_(std::move(sysfsRoot)) {}

std::optional<std::vector<PropertyDictionary>> LinuxPowerSources::sources() {
    if (auto upower = fromUPower()) return std::vector<PropertyDictionary>{std::move(*upower)};
    return fromSysfs();
}

std::optional<PropertyDictionary> LinuxPowerSources::describeUPowerDevice(const QVariantMap& device,
                                                                          bool isOnBattery) {
    if (!isPresentBattery(device)) return std::nullopt;
    const auto percentage = numberIn(device, "Percentage");
    if (!percentage || !std::isfinite(*percentage) || *percentage < 0 || *percentage > kFullPercent)
        return std::nullopt;
    PropertyDictionary description = internalBattery(std::llround(*percentage));
    description["Power Source State"] = PropertyValue::text(powerSourceState(isOnBattery));
    const auto state = numberIn(device, "State");
    description["Is Charging"] = PropertyValue::boolean(state == kStateCharging);
    if (state && *state != kStateUnknown)
        description["Is Charged"] = PropertyValue::boolean(*state == kStateFullyCharged);
    setMinutes(description, "Time to Empty", minutesFromSeconds(numberIn(device, "TimeToEmpty")));
    setMinutes(description, "Time to Full Charge", minutesFromSeconds(numberIn(device, "TimeToFull")));
    return description;
}

std::optional<PropertyDictionary> LinuxPowerSources::describeSysfs(
    const SysfsPowerSupplies::BatteryReading& battery, const SysfsPowerSupplies::ExternalPower& external) {
    if (!battery.chargePercent) return std::nullopt;
    PropertyDictionary description = internalBattery(*battery.chargePercent);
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
    const auto onBattery = SystemBus::property(SystemBus::kUPowerService, SystemBus::kUPowerPath,
                                               SystemBus::kUPowerInterface, "OnBattery");
    if (!onBattery || onBattery->typeId() != QMetaType::Bool) return std::nullopt;
    const bool isOnBattery = onBattery->toBool();
    if (const auto display = SystemBus::properties(SystemBus::kUPowerService, kDisplayDevicePath,
                                                   SystemBus::kUPowerDeviceInterface)) {
        if (auto description = describeUPowerDevice(*display, isOnBattery)) return description;
    }
    const auto devices = SystemBus::call(SystemBus::kUPowerService, SystemBus::kUPowerPath,
                                         SystemBus::kUPowerInterface, "EnumerateDevices");
    if (!devices || devices->isEmpty() || !devices->first().canConvert<QDBusArgument>()) return std::nullopt;
    const auto list = devices->first().value<QDBusArgument>();
    if (list.currentSignature() != QLatin1String("ao")) return std::nullopt;
    const auto paths = qdbus_cast<QList<QDBusObjectPath>>(list);
    for (const QDBusObjectPath& path : paths) {
        const auto device =
            SystemBus::properties(SystemBus::kUPowerService, path.path(), SystemBus::kUPowerDeviceInterface);
        if (!device) continue;
        if (auto description = describeUPowerDevice(*device, isOnBattery)) return description;
    }
    return std::nullopt;
}

std::vector<PropertyDictionary> LinuxPowerSources::fromSysfs() const {
    const auto battery = SysfsPowerSupplies::readBatteries(sysfsRoot_);
    if (!battery) return {};
    auto description = describeSysfs(*battery, SysfsPowerSupplies::readExternalPower(sysfsRoot_));
    if (!description) return {};
    return {std::move(*description)};
}
