/*
 * Combines iOS devices and AirPods readings into one list of levels and decides when to ask for
 * fresh data. Ticks, the opening panel and the Devices tab drive it; the timing rules are static
 * functions that compare the given time with the last scan or read. That time is recorded when the
 * work is requested, not when it succeeds. Results return through the change signals of the bridge
 * and the listener, which rebuild the whole list and publish it if it differs.
 */
#include "devices/device_watch.h"

#include "devices/device_ring.h"
#include "devices/mobile_device_bridge.h"
#include "devices/text_order.h"
#include "platform/clock.h"
#include "platform/display_sleep.h"
#include "platform/platform.h"
#include "platform/power_sources.h"
#include "settings/alert_settings.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

// Every spacing counts from the last time; a first time is always due.
bool spacedBy(Date now, std::optional<Date> last, double seconds) {
    // The limit itself counts as due: with a spacing of 120 s, 119 s is too early and 120 s is
    // enough.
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
    // The single-battery test comes first, so a model that met both tests would get the
    // "airpodsmax" symbol.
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
    // 20.0 becomes 20 and 20.5 is refused. Infinity equals its own truncation, so it needs the
    // separate finite test, and the limit keeps the cast below within the range of qint64.
    if (!std::isfinite(real) || std::trunc(real) != real || std::abs(real) > kLimit) return std::nullopt;
    return static_cast<qint64>(real);
}

}  // namespace

DeviceWatch& DeviceWatch::shared() {
    // Held through a pointer so that no destructor runs at exit, when other static objects may
    // already be gone.
    static DeviceWatch* watch = new DeviceWatch(Defaults::standard());
    return *watch;
}

DeviceWatch::DeviceWatch(Defaults defaults, QObject* parent) : DeviceWatch(std::move(defaults), Dependencies(), parent) {}

// Members are initialised in the order the class declares them: defaults_ precedes the switch and
// the thresholds, which are read from it. The listener passes into this object's ownership; the
// clock, the Low Power Mode and the display are kept as references and must outlive it.
DeviceWatch::DeviceWatch(Defaults defaults, Dependencies dependencies, QObject* parent)
    : QObject(parent),
      defaults_(std::move(defaults)),
      clock_(dependencies.clock ? *dependencies.clock : Clock::system()),
      listener_(dependencies.listener ? std::move(dependencies.listener)
                                      : std::make_unique<AirPodsBroadcastListener>()),
      lowPowerMode_(dependencies.lowPowerMode ? *dependencies.lowPowerMode : Platform::lowPowerMode()),
      display_(dependencies.display ? *dependencies.display : Platform::displaySleep()),
      airPodsNearby_(defaults_.boolean(kAirPodsNearbyKey).value_or(false)),
      thresholds_(readThresholds(defaults_)) {}

DeviceWatch::~DeviceWatch() = default;

QHash<QString, qint64> DeviceWatch::readThresholds(const Defaults& defaults) {
    const std::optional<QVariantMap> stored = defaults.dictionary(kWarnAtKey);
    if (!stored) return {};
    QHash<QString, qint64> thresholds;
    for (auto entry = stored->cbegin(); entry != stored->cend(); ++entry) {
        const std::optional<qint64> percent = wholeNumber(entry.value());
        // One unusable value discards the entries already collected too: 30 for one device and a
        // text for another give an empty table.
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
    // The full table is written each time, with qint64 values because that is the integer type
    // wholeNumber() accepts; a plain int would be refused there.
    QVariantMap stored;
    for (auto entry = thresholds_.cbegin(); entry != thresholds_.cend(); ++entry)
        stored.insert(entry.key(), QVariant::fromValue<qint64>(entry.value()));
    defaults_.setDictionary(kWarnAtKey, stored);
    if (onThresholdChanged) onThresholdChanged();
}

void DeviceWatch::bind(MobileDeviceBridge* bridge, AlertSettings* alerts) {
    if (bridge_) return;
    bridge_ = bridge;
    alerts_ = alerts;
    // Queued: a change is rebuilt once its sender has finished, the current sources on the next turn.
    const auto rebuild = [this] { rebuildLevels(clock_.now()); };
    // A null bridge is allowed: the AirPods are still followed, and the iOS part of the list stays
    // empty.
    if (bridge) connect(bridge, &MobileDeviceBridge::devicesChanged, this, rebuild, Qt::QueuedConnection);
    connect(listener_.get(), &AirPodsBroadcastListener::readingsChanged, this, rebuild, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, rebuild, Qt::QueuedConnection);
}

void DeviceWatch::tick(Date now) {
    // Pruning comes first so that the rebuild works from the readings that remain.
    listener_->prune(now);
    rebuildLevels(now);
    // With listening on, a hidden tab gets timed windows and a visible one gets restarts of the
    // continuous scan; with listening off, neither branch runs.
    if (airPodsNearby_ && !devicesTabVisible_) {
        // Asked only when a window is due: the Low Power Mode may take a bus call.
        if (spacedBy(now, lastWindow_, kWindowSpacingSeconds) &&
            timedWindowDue(now, lastWindow_, lowPowerMode_.isEnabled(), display_.isAsleep()))
            openTimedWindow(now);
    } else if (airPodsNearby_ && scanRestartDue(now, lastRefresh_)) {
        lastRefresh_ = now;
        listener_->restartScan();
    }
    if (backgroundReadDue(now, lastIOSRead_, needsBackgroundReads(), hasIOSDevices(), devicesTabVisible_)) {
        lastIOSRead_ = now;
        // The rule is false without a listed device, which also means the bridge is not null here.
        bridge_->refresh();
    }
}

void DeviceWatch::popoverOpened(Date now) {
    if (devicesTabVisible_) return;
    if (panelOpenReadDue(now, lastIOSRead_, hasIOSDevices())) {
        // This time is shared with tick(): a read on opening the panel puts the next background
        // read off by 300 s, and a background read blocks this one for 60 s.
        lastIOSRead_ = now;
        bridge_->refresh();
    }
    // Someone opened the panel, so the display is awake.
    if (airPodsNearby_ && spacedBy(now, lastWindow_, kWindowSpacingSeconds) &&
        timedWindowDue(now, lastWindow_, lowPowerMode_.isEnabled(), false))
        openTimedWindow(now);
}

void DeviceWatch::setDevicesTabVisible(bool visible) {
    if (visible == devicesTabVisible_) return;
    devicesTabVisible_ = visible;
    if (!visible) {
        // The continuous scan leaves lastWindow_ alone, so the next tick can open a timed window
        // at once if the last one is 120 s old.
        listener_->stop();
    } else if (airPodsNearby_) {
        startContinuousScan();
    }
}

void DeviceWatch::setAirPodsNearby(bool on) {
    const bool old = airPodsNearby_;
    airPodsNearby_ = on;
    // Receivers of the signal already see the new value, but it is saved and acted on only
    // afterwards.
    if (on != old) Q_EMIT airPodsNearbyChanged();
    airPodsNearbyDidChange(old);
}

void DeviceWatch::airPodsNearbyDidChange(bool old) {
    if (airPodsNearby_ == old || !persists_) return;
    defaults_.setBoolean(kAirPodsNearbyKey, airPodsNearby_);
    if (airPodsNearby_) {
        // Without a last time a window counts as due, so the tick below can open one however
        // recent the previous one was. Low Power Mode or a sleeping display still prevents it.
        lastWindow_.reset();
        // Must come before the tick: it sets lastRefresh_, which keeps the tick from restarting
        // the scan it has just begun.
        if (devicesTabVisible_) startContinuousScan();
        tick(clock_.now());
        return;
    }
    // Listening ends before the readings are cleared, and the direct rebuild removes the AirPods
    // levels without waiting for a queued one.
    listener_->stop();
    listener_->setReadings({});
    rebuildLevels(clock_.now());
}

bool DeviceWatch::needsBackgroundReads() const {
    // The alert settings are held weakly and may be gone, so each call on them is guarded by its
    // own null test.
    return needsBackgroundReads(alerts_ != nullptr, alerts_ && alerts_->enabled(), alerts_ && alerts_->deviceLow(),
                                widgetNeedsDevices_);
}

void DeviceWatch::rebuildLevels(Date now) {
    const QList<IOSDevice> devices = bridge_ ? bridge_->devices() : QList<IOSDevice>();
    // While the switch is off, readings the listener still holds are left out.
    const QList<AirPodsReading> readings = airPodsNearby_ ? listener_->readings().values() : QList<AirPodsReading>();
    setLevels(makeLevels(devices, readings, now));
}

void DeviceWatch::setLevels(const QList<DeviceLevel>& levels) {
    // The comparison includes the time of each reading, so a newer reading with an unchanged
    // percent is published too.
    if (levels == levels_) return;
    levels_ = levels;
    Q_EMIT levelsChanged();
}

bool DeviceWatch::hasIOSDevices() const {
    return bridge_ && !bridge_->devices().isEmpty();
}

void DeviceWatch::openTimedWindow(Date now) {
    lastWindow_ = now;
    listener_->scan(kWindowSeconds, true);
}

void DeviceWatch::startContinuousScan() {
    // Recording the start here makes tick() wait 10 s before it restarts this scan.
    lastRefresh_ = clock_.now();
    listener_->scan(std::nullopt, false);
}

QList<DeviceLevel> DeviceWatch::makeLevels(const QList<IOSDevice>& devices,
                                           const QList<AirPodsReading>& readings, Date now) {
    QList<DeviceLevel> levels;
    for (const IOSDevice& device : devices) {
        if (device.needsTrust || !device.batteryPercent) continue;
        const Date seen = device.readAt.value_or(now);
        // A reading 1799 s old stays and one 1800 s old is dropped.
        if (now.secondsSince(seen) >= kLevelMaxAgeSeconds) continue;
        levels.append(DeviceLevel{device.id, device.name, levelKind(device), DeviceRing::symbol(device),
                                  *device.batteryPercent, device.isCharging.value_or(false), seen});
    }
    // Sorted as a copy, since the argument is const; readings whose names compare equal keep their
    // given order.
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
    // The three alert conditions must hold together; if one fails, the widget alone decides.
    if (alertsBound && alertsEnabled && deviceLowEnabled) return true;
    return widgetNeedsDevices;
}

bool DeviceWatch::backgroundReadDue(Date now, std::optional<Date> lastIOSRead, bool needsReads,
                                    bool hasDevices, bool devicesTabVisible) {
    if (!needsReads || !hasDevices || devicesTabVisible) return false;
    return spacedBy(now, lastIOSRead, kBackgroundReadSpacingSeconds);
}

bool DeviceWatch::panelOpenReadDue(Date now, std::optional<Date> lastIOSRead, bool hasDevices) {
    // Neither the alerts nor the widget is asked, so a listed device last read 60 s ago is enough.
    return hasDevices && spacedBy(now, lastIOSRead, kPanelOpenReadSpacingSeconds);
}
