/*
 * Reads the power supplies from sysfs, turns to UPower when sysfs lists no external supply, and
 * lets one look serve two callers. fresh stores its look and recent takes it out again; both
 * otherwise go through look and lookAtFiles. noteSupplyEvent raises process-wide counters, which
 * each reader compares with its own eventsSeen_ to learn which remembered absences to forget. No
 * two of the three mutexes are held together in this code.
 */
#include "platform/linux/power_supply_reader.h"

#include "platform/linux/system_bus.h"

namespace {

constexpr double kDeviceTypeLinePower = 1;

// The supply events of the process, counted by supply: the uevent listener counts on the main
// thread while readers look on any thread.
std::mutex& supplyEventsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<QString, quint64>& supplyEvents() {
    static std::map<QString, quint64> events;
    return events;
}

}  // namespace

void PowerSupplyReader::noteSupplyEvent(const QString& name) {
    const std::lock_guard lock(supplyEventsMutex());
    ++supplyEvents()[name];
}

PowerSupplyReader::PowerSupplyReader(QString sysfsRoot, bool asksUPower)
    : sysfsRoot_(std::move(sysfsRoot)), asksUPower_(asksUPower) {}

SysfsPowerSupplies::Supplies PowerSupplyReader::fresh() {
    // The look comes before the lock, so slow file or bus reads do not hold up a thread in recent.
    SysfsPowerSupplies::Supplies supplies = look();
    const std::lock_guard lock(mutex_);
    kept_ = supplies;
    keptAt_ = std::chrono::steady_clock::now();
    return supplies;
}

SysfsPowerSupplies::Supplies PowerSupplyReader::recent() {
    {
        const std::lock_guard lock(mutex_);
        // The kept look is taken out even when it turns out too old, so no look is handed out
        // twice.
        std::optional<SysfsPowerSupplies::Supplies> kept = std::exchange(kept_, std::nullopt);
        // With the 500 ms limit, a look kept 300 ms ago is reused and one kept exactly 500 ms ago
        // is not. The steady clock keeps changes of the system time out of the comparison.
        if (kept && std::chrono::steady_clock::now() - keptAt_ < kRecentLook) return std::move(*kept);
    }
    return look();
}

SysfsPowerSupplies::Supplies PowerSupplyReader::lookAtFiles() {
    std::map<QString, quint64> events;
    {
        const std::lock_guard lock(supplyEventsMutex());
        // The counts are copied before the files are read. An event that arrives during the read
        // is missing from the copy, so the next look still sees a difference and probes again.
        events = supplyEvents();
    }
    const std::lock_guard lock(filesMutex_);
    for (const auto& [name, count] : events) {
        // A supply new to this reader starts at 0, so its first counted event already differs and
        // clears its absences.
        quint64& seen = eventsSeen_[name];
        if (seen != count) absences_.forget(name);
        seen = count;
    }
    return SysfsPowerSupplies::read(sysfsRoot_, absences_);
}

SysfsPowerSupplies::Supplies PowerSupplyReader::look() {
    SysfsPowerSupplies::Supplies supplies = lookAtFiles();
    if (supplies.external.isAnySupplyListed || !asksUPower_) return supplies;
    if (const auto devices = SystemBus::upowerDevices()) {
        if (auto external = linePower(*devices)) supplies.external = std::move(*external);
    }
    return supplies;
}

std::optional<SysfsPowerSupplies::ExternalPower> PowerSupplyReader::linePower(const QList<QVariantMap>& devices) {
    std::optional<SysfsPowerSupplies::ExternalPower> external;
    for (const QVariantMap& device : devices) {
        if (SystemBus::numberIn(device, "Type") != kDeviceTypeLinePower) continue;
        // An offline adapter still counts as a listed supply. With no line-power device the result
        // stays empty and look keeps what sysfs said.
        if (!external) external.emplace().isAnySupplyListed = true;
        if (SystemBus::booleanIn(device, "Online") != true || external->isOnline) continue;
        external->isOnline = true;
        SysfsPowerSupplies::Adapter adapter;
        adapter.description = device.value("NativePath").toString();
        external->adapter = adapter;
    }
    return external;
}
