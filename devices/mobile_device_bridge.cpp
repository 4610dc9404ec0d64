#include "devices/mobile_device_bridge.h"

#include "battery/energy_log.h"
#include "devices/text_order.h"
#include "platform/device_sources.h"
#include "platform/platform.h"

#include <QHash>

#include <algorithm>

MobileDeviceBridge& MobileDeviceBridge::shared() {
    // Never freed: the link lives as long as the process.
    static MobileDeviceBridge* bridge = new MobileDeviceBridge(Scheduler::main());
    return *bridge;
}

MobileDeviceBridge::MobileDeviceBridge(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler), available_(Platform::mobileDevices().isAvailable()) {}

MobileDeviceBridge::~MobileDeviceBridge() = default;

void MobileDeviceBridge::startPeriodic() {
    if (refreshTimer_) return;
    refresh();
    refreshTimer_ = scheduler_.repeating(kRefreshIntervalSeconds, 0, this, [this] { refresh(); });
    EnergyLog::mobileDeviceStart();
}

void MobileDeviceBridge::stopPeriodic() {
    if (!refreshTimer_) return;
    refreshTimer_.reset();
    EnergyLog::mobileDeviceStop();
}

void MobileDeviceBridge::refresh() {
    // Reading attached devices comes with the libimobiledevice backend; until then no device can
    // be attached, so there is nothing to read.
}

Date MobileDeviceBridge::lingerUntil(const IOSDevice& device, Date now) {
    const Date shortest = now.addingSeconds(kLingerMinimumSeconds);
    if (!device.batteryPercent || !device.readAt) return shortest;
    return std::max(shortest, device.readAt->addingSeconds(kLingerAgeSeconds));
}

QList<IOSDevice> MobileDeviceBridge::mergeDevices(const QList<IOSDevice>& devices,
                                                  const QList<Lingering>& lingering, Date now) {
    QList<IOSDevice> merged;
    QHash<QString, qsizetype> indexByID;
    for (const IOSDevice& candidate : devices) {
        const auto found = indexByID.constFind(candidate.id);
        if (found == indexByID.cend()) {
            indexByID.insert(candidate.id, merged.size());
            merged.append(candidate);
            continue;
        }
        IOSDevice& kept = merged[*found];
        const bool keepsKept = kept.hasDiagnostics() != candidate.hasDiagnostics()
                                   ? kept.hasDiagnostics()
                                   : !kept.viaWiFi && candidate.viaWiFi;
        if (!keepsKept) kept = candidate;
    }
    // A live reading always wins over a held copy, and a held copy never adds a second row.
    for (const Lingering& entry : lingering) {
        if (entry.until <= now || indexByID.contains(entry.device.id)) continue;
        indexByID.insert(entry.device.id, merged.size());
        merged.append(entry.device);
    }
    std::stable_sort(merged.begin(), merged.end(), &MobileDeviceBridge::deviceOrder);
    return merged;
}

bool MobileDeviceBridge::deviceOrder(const IOSDevice& a, const IOSDevice& b) {
    const int byGroup =
        TextOrder::compare(a.pairedPhoneName.value_or(a.name), b.pairedPhoneName.value_or(b.name));
    if (byGroup != 0) return byGroup < 0;
    if (a.isWatch() != b.isWatch()) return b.isWatch();
    const int byName = TextOrder::compare(a.name, b.name);
    if (byName != 0) return byName < 0;
    return TextOrder::less(a.id, b.id);
}

IOSDevice MobileDeviceBridge::carryWatchLevel(const IOSDevice& fresh,
                                              const std::optional<IOSDevice>& previous) {
    if (fresh.batteryPercent || !previous || previous->id != fresh.id || !previous->batteryPercent)
        return fresh;
    IOSDevice kept = fresh;
    kept.batteryPercent = previous->batteryPercent;
    kept.isCharging = previous->isCharging;
    kept.readAt = previous->readAt;
    return kept;
}

QList<IOSDevice> MobileDeviceBridge::carryWatchLevels(const QList<IOSDevice>& fresh,
                                                      const QList<IOSDevice>& previous) {
    QList<IOSDevice> kept;
    for (const IOSDevice& watch : fresh) {
        const auto earlier = std::find_if(previous.cbegin(), previous.cend(),
                                          [&watch](const IOSDevice& old) { return old.id == watch.id; });
        kept.append(carryWatchLevel(
            watch, earlier == previous.cend() ? std::nullopt : std::optional<IOSDevice>(*earlier)));
    }
    return kept;
}

MobileDeviceBridge::FailedRead MobileDeviceBridge::noteFailure(int failedReads, bool counts) {
    if (!counts) return {failedReads, false};
    const int count = failedReads + 1;
    return {count, count >= kFailuresBeforeDrop};
}
