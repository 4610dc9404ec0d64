/*
 * Builds a snapshot from the followed monitor's reading and the watch's device levels, and lets
 * `classifyChange` decide whether to write it and how soon to redraw. `start` queues an update for
 * each signal of either source; `update` compares the result with `last_` and then reloads at
 * once, marks a reload as pending or does neither. A pending reload is carried out by a later
 * `tick` or `update` once the spacing allows. `reloadNow` clears that mark and stamps
 * `lastReload_`, from which the spacing counts. The answers about placed widgets set
 * `widgetPlaced_`, without which a level change asks for no reload.
 */
#include "devices/widget_feed.h"

#include "battery/battery_monitor.h"
#include "devices/device_watch.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/widget_center_bus.h"
#include "widgetdata/widget_snapshot_file.h"

namespace {

// Every spacing counts from the last time; a first time is always due.
bool spacedBy(Date now, std::optional<Date> last, double seconds) {
    return !last || now.secondsSince(*last) >= seconds;
}

// One value of every device, in list order.
template <typename Value>
QList<Value> perDevice(const WidgetSnapshot& snapshot, Value (*valueOf)(const WidgetSnapshot::Device&)) {
    QList<Value> values;
    for (const WidgetSnapshot::Device& device : snapshot.devices) values.append(valueOf(device));
    return values;
}

QString idOf(const WidgetSnapshot::Device& device) {
    return device.id;
}

bool chargingOf(const WidgetSnapshot::Device& device) {
    return device.charging;
}

// Integer division sets the steps: 80 to 84 all give 16 and 85 gives 17, so going from 84 to 85
// counts while going from 80 to 84 does not.
qint64 percentStepOf(const WidgetSnapshot::Device& device) {
    return device.percent / WidgetFeed::kPercentStep;
}

}  // namespace

// Tests run from the strongest class down, so a snapshot that differs in both ways is reported as
// `structure`.
WidgetFeed::Change WidgetFeed::classifyChange(const std::optional<WidgetSnapshot>& previous,
                                              const WidgetSnapshot& next) {
    if (!previous) return Change::structure;
    const auto& before = previous->mac;
    const auto& after = next.mac;
    // Past this check both sides are present or both absent, which is why the tests below look at
    // `before` alone and then read `after`.
    if (before.has_value() != after.has_value()) return Change::structure;
    if (before && (before->charging != after->charging || before->plugged != after->plugged)) {
        return Change::structure;
    }
    // Comparing the lists also compares their length and order, so a device added, removed or
    // moved is a difference.
    if (perDevice(*previous, idOf) != perDevice(next, idOf)) return Change::structure;
    if (perDevice(*previous, chargingOf) != perDevice(next, chargingOf)) return Change::structure;

    if (before && before->percent / kPercentStep != after->percent / kPercentStep) return Change::level;
    if (before && before->healthPercent != after->healthPercent) return Change::level;
    if (perDevice(*previous, percentStepOf) != perDevice(next, percentStepOf)) return Change::level;
    // Equal ids in equal order: the lists have one length.
    for (qsizetype index = 0; index < next.devices.size(); ++index) {
        // The caller keeps `previous` unchanged while nothing counts, so small gains add up: two
        // readings, each 60 s fresher than the one before, reach 120 s. An earlier `seen` gives a
        // negative difference and does not count.
        if (next.devices[index].seen.secondsSince(previous->devices[index].seen) >= kSeenStepSeconds) {
            return Change::level;
        }
    }
    return Change::none;
}

QString WidgetFeed::currentBuild() {
    return QStringLiteral(KESTRIN_BUILD_NUMBER);
}

WidgetSnapshot::Mac WidgetFeed::macPart(const BatterySnapshot& reading) {
    // Filled by position, so the order must follow `WidgetSnapshot::Mac`; swapping two members of
    // one type would still compile.
    return {reading.percent,           reading.isCharging,        reading.isPluggedIn,
            reading.timeToEmptyMinutes, reading.timeToFullMinutes, reading.healthPercent()};
}

QList<WidgetSnapshot::Device> WidgetFeed::devicesPart(const QList<DeviceLevel>& levels) {
    QList<WidgetSnapshot::Device> devices;
    for (const DeviceLevel& level : levels) {
        devices.append({level.id, level.name, DeviceLevel::rawValue(level.kind), level.symbol, level.percent,
                        level.charging, level.seen});
    }
    return devices;
}

bool WidgetFeed::writeSnapshot(const WidgetSnapshot& snapshot) {
    return WidgetSnapshotFile::write(snapshot);
}

// Created on the first call, so the default dependencies are looked up then and not at program
// start.
WidgetFeed& WidgetFeed::shared() {
    static WidgetFeed* feed = new WidgetFeed;
    return *feed;
}

WidgetFeed::WidgetFeed(QObject* parent) : WidgetFeed(Dependencies(), parent) {}

// The clock, widget center and device watch are held by reference and must outlive the feed; the
// settings and build are held as values.
WidgetFeed::WidgetFeed(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      clock_(dependencies.clock ? *dependencies.clock : Clock::system()),
      center_(dependencies.center ? *dependencies.center : Platform::widgetCenter()),
      watch_(dependencies.watch ? *dependencies.watch : DeviceWatch::shared()),
      defaults_(dependencies.defaults.value_or(Defaults::standard())),
      build_(dependencies.build.value_or(currentBuild())) {}

// Turns false again when the monitor is destroyed, since `monitor_` is a QPointer.
bool WidgetFeed::isStarted() const {
    return monitor_ != nullptr;
}

void WidgetFeed::start(BatteryMonitor* monitor) {
    if (monitor_ || !monitor) return;
    monitor_ = monitor;
    // Queued, so a change is looked at once its sender has finished; both sources are read afresh.
    const auto update = [this] { this->update(clock_.now()); };
    connect(monitor, &BatteryMonitor::snapshotChanged, this, update, Qt::QueuedConnection);
    connect(&watch_, &DeviceWatch::levelsChanged, this, update, Qt::QueuedConnection);
    // Neither source hands over its current value when followed: the first file comes from here.
    QMetaObject::invokeMethod(this, update, Qt::QueuedConnection);

    // This reload does not stamp `lastReload_`, so it does not count towards the spacing of later
    // ones.
    if (defaults_.text(kLastBuildKey) != build_) {
        defaults_.setText(kLastBuildKey, build_);
        center_.reloadAllTimelines();
    }
    requestConfigurations();
}

void WidgetFeed::update(Date now) {
    // A queued update can arrive after the monitor is gone.
    if (!monitor_) return;
    WidgetSnapshot next;
    next.written = now;
    if (const std::optional<BatterySnapshot>& reading = monitor_->snapshot()) next.mac = macPart(*reading);
    next.devices = devicesPart(watch_.levels());

    const Change change = classifyChange(last_, next);
    // Nothing that counts: later changes are still measured against what was last written.
    if (change == Change::none) return;
    last_ = next;
    // A file that cannot be written is not tried again until the next change that counts.
    writeSnapshot(next);

    // Reloads whatever the spacing and even while `widgetPlaced_` is false, as it is until the
    // first configuration answer arrives.
    if (change == Change::structure) {
        reloadNow(now);
    } else if (widgetPlaced_) {
        if (spacedBy(now, lastReload_, kReloadSpacingSeconds)) {
            reloadNow(now);
        } else {
            // After a reload at 0 s, level changes at 100 s and 200 s only set this mark; the
            // first tick or counted level change from 300 s on reloads once for both.
            pendingReload_ = true;
        }
    }
}

void WidgetFeed::tick(Date now) {
    if (spacedBy(now, lastConfigCheck_, kConfigurationCheckSeconds)) requestConfigurations();
    if (pendingReload_ && spacedBy(now, lastReload_, kReloadSpacingSeconds)) reloadNow(now);
}

void WidgetFeed::applyConfigurations(const QList<WidgetConfiguration>& configurations) {
    bool placed = false;
    bool medium = false;
    // Goes through the whole list, since a medium widget may come after one of another size.
    for (const WidgetConfiguration& configuration : configurations) {
        if (configuration.kind != QLatin1String(kWidgetKind)) continue;
        placed = true;
        medium |= configuration.family == QLatin1String(WidgetCenterBus::kFamilyMedium);
    }
    widgetPlaced_ = placed;
    // Only the medium widget lists devices.
    watch_.setWidgetNeedsDevices(medium);
}

void WidgetFeed::requestConfigurations() {
    // Stamped when asking, not when the answer comes, so ticks in between do not ask again.
    lastConfigCheck_ = clock_.now();
    center_.currentConfigurations(this, [this](const QList<WidgetConfiguration>& configurations) {
        applyConfigurations(configurations);
    });
}

void WidgetFeed::reloadNow(Date now) {
    // Cleared for immediate reloads too, so a structural change also serves a level change that
    // was waiting.
    pendingReload_ = false;
    lastReload_ = now;
    center_.reloadTimelines(QLatin1String(kWidgetKind));
}
