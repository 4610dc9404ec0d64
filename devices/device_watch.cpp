#include "devices/device_watch.h"

#include "devices/device_ring.h"
#include "devices/mobile_device_bridge.h"
#include "devices/text_order.h"
#include "settings/alert_settings.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

// Every spacing counts from the last time; a first time is always due.
bool spacedBy(Date now, std::optional<Date> last, double seconds) {
    return !last || now.secondsSince(*last) >= seconds;
}

DeviceLevel::Kind levelKind(const IOSDevice& device) {
    switch (device.family()) {
        case IOSDevice::Family::watch:
            return DeviceLevel::Kind::watch;
        case IOSDevice::Family::iPad:
            return DeviceLevel::Kind::iPad;
        case IOSDevice::Family::iPod:  // an iPod touch is listed as a phone
        case IOSDevice::Family::iPhone:
            break;
    }
    return DeviceLevel::Kind::iPhone;
}

QString airPodsSymbol(quint16 model) {
    if (AirPodsReading::isSingleBatteryModel(model)) return QStringLiteral("airpodsmax");
    if (AirPodsReading::isProModel(model)) return QStringLiteral("airpods.pro");
    return QStringLiteral("airpods");
}

// A whole number as the settings store may hold one: an integer, or a real without a fraction.
std::optional<qint64> wholeNumber(const QVariant& value) {
    if (value.typeId() == QMetaType::LongLong) return value.toLongLong();
    if (value.typeId() != QMetaType::Double) return std::nullopt;
    const double real = value.toDouble();
    constexpr double kLimit = 9.0e15;  // well inside the reals that hold every integer exactly
    if (!std::isfinite(real) || std::trunc(real) != real || std::abs(real) > kLimit) return std::nullopt;
    return static_cast<qint64>(real);
}

}  // namespace

DeviceWatch& DeviceWatch::shared() {
    static DeviceWatch* watch = new DeviceWatch(Defaults::standard());
    return *watch;
}

DeviceWatch::DeviceWatch(Defaults defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)), thresholds_(readThresholds(defaults_)) {}

QHash<QString, qint64> DeviceWatch::readThresholds(const Defaults& defaults) {
    const std::optional<QVariantMap> stored = defaults.dictionary(kWarnAtKey);
    if (!stored) return {};
    QHash<QString, qint64> thresholds;
    for (auto entry = stored->cbegin(); entry != stored->cend(); ++entry) {
        const std::optional<qint64> percent = wholeNumber(entry.value());
        if (!percent) return {};
        thresholds.insert(entry.key(), *percent);
    }
    return thresholds;
}

qint64 DeviceWatch::threshold(const QString& id) const {
    return thresholds_.value(id, kDefaultWarnPercent);
}

void DeviceWatch::setThreshold(qint64 percent, const QString& id) {
    thresholds_.insert(id, percent);
    QVariantMap stored;
    for (auto entry = thresholds_.cbegin(); entry != thresholds_.cend(); ++entry)
        stored.insert(entry.key(), QVariant::fromValue<qint64>(entry.value()));
    defaults_.setDictionary(kWarnAtKey, stored);
    if (onThresholdChanged) onThresholdChanged();
}

void DeviceWatch::bind(MobileDeviceBridge* bridge, AlertSettings* alerts) {
    if (bound_) return;
    bound_ = true;
    bridge_ = bridge;
    alerts_ = alerts;
}

// Levels are made from iOS device and AirPods readings only, and neither reader exists on this
// platform yet: there is nothing to prune, rebuild or re-read, on a tick or when the panel opens.
void DeviceWatch::tick(Date) {}

void DeviceWatch::popoverOpened(Date) {}

void DeviceWatch::setDevicesTabVisible(bool visible) {
    devicesTabVisible_ = visible;
}

QList<DeviceLevel> DeviceWatch::makeLevels(const QList<IOSDevice>& devices,
                                           const QList<AirPodsReading>& readings, Date now) {
    QList<DeviceLevel> levels;
    for (const IOSDevice& device : devices) {
        if (device.needsTrust || !device.batteryPercent) continue;
        const Date seen = device.readAt.value_or(now);
        if (now.secondsSince(seen) >= kLevelMaxAgeSeconds) continue;
        levels.append(DeviceLevel{device.id, device.name, levelKind(device), DeviceRing::symbol(device),
                                  *device.batteryPercent, device.isCharging.value_or(false), seen});
    }
    QList<AirPodsReading> byName = readings;
    std::stable_sort(byName.begin(), byName.end(), [](const AirPodsReading& a, const AirPodsReading& b) {
        return TextOrder::less(a.name, b.name);
    });
    for (const AirPodsReading& reading : byName) {
        const std::optional<qint64> percent = reading.level();
        if (!percent || now.secondsSince(reading.seen) >= kLevelMaxAgeSeconds) continue;
        // The case's level and charging never make the pair's level.
        levels.append(DeviceLevel{"airpods:" + reading.name, reading.name, DeviceLevel::Kind::airPods,
                                  airPodsSymbol(reading.model), *percent,
                                  reading.leftCharging || reading.rightCharging, reading.seen});
    }
    return levels;
}

bool DeviceWatch::timedWindowDue(Date now, std::optional<Date> lastWindow, bool lowPowerMode,
                                 bool displayAsleep) {
    if (lowPowerMode || displayAsleep) return false;
    return spacedBy(now, lastWindow, kWindowSpacingSeconds);
}

bool DeviceWatch::scanRestartDue(Date now, std::optional<Date> lastRefresh) {
    return spacedBy(now, lastRefresh, kScanRestartSpacingSeconds);
}

bool DeviceWatch::needsBackgroundReads(bool alertsBound, bool alertsEnabled, bool deviceLowEnabled,
                                       bool widgetNeedsDevices) {
    if (alertsBound && alertsEnabled && deviceLowEnabled) return true;
    return widgetNeedsDevices;
}

bool DeviceWatch::backgroundReadDue(Date now, std::optional<Date> lastIOSRead, bool needsReads,
                                    bool hasDevices, bool devicesTabVisible) {
    if (!needsReads || !hasDevices || devicesTabVisible) return false;
    return spacedBy(now, lastIOSRead, kBackgroundReadSpacingSeconds);
}

bool DeviceWatch::panelOpenReadDue(Date now, std::optional<Date> lastIOSRead, bool hasDevices) {
    return hasDevices && spacedBy(now, lastIOSRead, kPanelOpenReadSpacingSeconds);
}
