/*
 * Turns one session with a device into a `Fetch`. `fetch` opens the session, maps failed openings
 * to their outcomes and hands a live one to `readOpenSession`, which asks for identity, charge and
 * diagnostics in turn. Answers pass through converters that return optionals, so a missing charge
 * or model leaves its field empty instead of ending the read. For a phone whose charge came
 * through, `readWatches` then uses the same session, so the watches must be read before it is
 * closed. Nothing is kept here between reads: what was learnt about the watches goes back to the
 * caller in the `Fetch`.
 */
#include "devices/mobile_device_read.h"

#include "battery/battery_reader.h"
#include "battery/registry_value.h"
#include "battery/rounding.h"

#include <cmath>

namespace MobileDeviceRead {

namespace {

const QString kBatteryDomain = QStringLiteral("com.apple.mobile.battery");
constexpr qint64 kHighestPercent = 100;
constexpr double kPercentPerUnit = 100.0;
constexpr double kHundredthsPerDegree = 100.0;
constexpr double kMilliPerUnit = 1000.0;
constexpr double kLargestPowerW = 60.0;

std::optional<QString> text(const std::optional<PropertyValue>& value) {
    return value ? value->asText() : std::nullopt;
}

// Both ends count: 0 and 100 pass, while -1 and 101 become none rather than being clamped.
std::optional<qint64> withinPercentRange(std::optional<qint64> value) {
    if (!value || *value < 0 || *value > kHighestPercent) return std::nullopt;
    return value;
}

// The watches read through the phone of `phone`.
struct Watches {
    std::optional<QList<IOSDevice>> list;
    std::optional<QStringList> fetchedIDs;
    WatchMetaTable fetchedMeta;
};

// Takes the identifiers from the request or from the phone, then builds one record for each, in
// their order. A watch that gives no usable charge still gets its record, without a percent or a
// read time.
Watches readWatches(MobileDeviceSession& session, const IOSDevice& phone, const Request& request,
                    const Clock& clock) {
    Watches result;
    QStringList ids;
    if (request.knownWatchIDs) {
        ids = *request.knownWatchIDs;
    } else {
        const std::optional<PropertyValue> paired = session.pairedDevices();
        // Leaves `list` none, which keeps a failed query apart from an answer naming no watches;
        // that one goes on and yields an empty `list`.
        if (!paired) return result;
        ids = watchIdentifiers(*paired);
        result.fetchedIDs = ids;
    }
    QList<IOSDevice> watches;
    for (const QString& id : ids) {
        IOSDevice watch{.id = "watch:" + id, .name = QStringLiteral("Apple Watch")};
        watch.viaWiFi = request.viaWiFi;
        watch.pairedPhoneName = phone.name;
        watch.batteryPercent = watchPercent(session.pairedDeviceValue(id, "BatteryCurrentCapacity"));
        watch.isCharging = watchCharging(session.pairedDeviceValue(id, "BatteryIsCharging"));
        // A known entry is used as it stands, even where its model or version is none, so neither
        // is asked for again while the caller passes the entry in.
        const auto known = request.watchMeta.find(id);
        if (known != request.watchMeta.end()) {
            watch.model = known->second.model.value_or(QStringLiteral("Watch"));
            watch.iosVersion = known->second.version;
        } else if (!watch.batteryPercent) {
            // Its model is asked for the first time its charge is read.
            watch.model = QStringLiteral("Watch");
        } else {
            const WatchMeta meta{text(session.pairedDeviceValue(id, "ProductType")),
                                 text(session.pairedDeviceValue(id, "ProductVersion"))};
            watch.model = meta.model.value_or(QStringLiteral("Watch"));
            watch.iosVersion = meta.version;
            result.fetchedMeta.insert_or_assign(id, meta);
        }
        // Taken for each watch after its own queries, and only beside a percent, so the time
        // always dates a charge that was read.
        if (watch.batteryPercent) watch.readAt = clock.now();
        watches.append(watch);
    }
    result.list = watches;
    return result;
}

// The outcome is `read` from the start, whatever the single queries give: a session that answers
// nothing still yields a device with a fallback id and name.
Fetch readOpenSession(MobileDeviceSession& session, const Request& request, const Clock& clock) {
    Fetch fetch;
    fetch.outcome = Fetch::Outcome::read;
    IOSDevice& device = fetch.device;
    std::optional<QString> id = text(session.value({}, "UniqueDeviceID"));
    if (!id) id = text(session.value({}, "SerialNumber"));
    // The last resort after the unique id and the serial number: with neither of them and a key of
    // 7, the id is "device-7".
    device.id = id.value_or("device-" + QString::number(request.key));
    device.name = text(session.value({}, "DeviceName")).value_or(QStringLiteral("iPhone"));
    device.viaWiFi = request.viaWiFi;
    device.model = text(session.value({}, "ProductType"));
    device.iosVersion = text(session.value({}, "ProductVersion"));
    device.batteryPercent = percent(session.value(kBatteryDomain, "BatteryCurrentCapacity"));
    if (const auto charging = session.value(kBatteryDomain, "BatteryIsCharging")) device.isCharging = charging->asBoolean();
    if (device.batteryPercent) device.readAt = clock.now();
    // The diagnostics are added to a copy that replaces `device`, so the identity, charge and read
    // time set above are carried through.
    if (const auto registry = session.powerSourceRegistry()) device = withDiagnostics(device, *registry);

    const bool isPhone = device.model && device.model->startsWith(QLatin1String("iPhone"));
    // Returning here leaves `watches` none, meaning they were not read, which differs from an
    // empty list. A device that gave no model does not count as a phone.
    if (!request.readWatches || !isPhone || !device.batteryPercent) return fetch;
    Watches watches = readWatches(session, device, request, clock);
    fetch.watches = std::move(watches.list);
    fetch.watchIDs = std::move(watches.fetchedIDs);
    fetch.watchMeta = std::move(watches.fetchedMeta);
    return fetch;
}

}  // namespace

Fetch fetch(MobileDeviceHandle& device, const Request& request, const Clock& clock) {
    using Opening = MobileDeviceOpening::Outcome;
    MobileDeviceOpening opening = device.openSession();
    switch (opening.outcome) {
        case Opening::connectionRefused:
            return {.outcome = Fetch::Outcome::connectFailed};
        case Opening::untrusted:
            return {.outcome = Fetch::Outcome::untrusted};
        case Opening::noSession:
            return {.outcome = Fetch::Outcome::sessionFailed};
        case Opening::connected:
            break;
    }
    // A connected opening that brings no session counts as a failed one, which makes the
    // dereference below valid.
    if (!opening.session) return {.outcome = Fetch::Outcome::sessionFailed};
    Fetch result = readOpenSession(*opening.session, request, clock);
    opening.session->close();
    return result;
}

std::optional<qint64> percent(const std::optional<PropertyValue>& value) {
    return value ? withinPercentRange(RegistryValue::integer(*value)) : std::nullopt;
}

std::optional<qint64> watchPercent(const std::optional<PropertyValue>& value) {
    return value ? withinPercentRange(RegistryValue::number(*value)) : std::nullopt;
}

std::optional<bool> watchCharging(const std::optional<PropertyValue>& value) {
    if (!value) return std::nullopt;
    if (const auto flag = value->asBoolean()) return flag;
    // Tested before `number`, which would truncate 0.5 to 0 and so report a charging watch as not
    // charging. NaN compares unequal to 0 and would pass for charging, so it becomes none.
    if (const auto real = value->asReal()) return std::isnan(*real) ? std::nullopt : std::optional(*real != 0);
    if (const auto number = RegistryValue::number(*value)) return *number != 0;
    return std::nullopt;
}

IOSDevice withDiagnostics(IOSDevice device, const PropertyDictionary& registry) {
    const BatteryReader::Capacities capacities = BatteryReader::readCapacities(registry);
    // Full charge and health are set only beside a design capacity. With 3000 mAh design and 2700
    // mAh maximum, health is 2700 / 3000 * 100 = 90; with a maximum of 3100 it is 103.
    if (capacities.designmAh > 0) {
        device.designCapacitymAh = capacities.designmAh;
        if (capacities.maximummAh > 0) {
            device.fullChargemAh = capacities.maximummAh;
            device.healthPercent = roundHalfAwayFromZero(static_cast<double>(capacities.maximummAh) /
                                                         static_cast<double>(capacities.designmAh) * kPercentPerUnit);
        }
    }
    if (capacities.currentmAh > 0) device.currentChargemAh = capacities.currentmAh;
    device.cycleCount = RegistryValue::integer(registry, QStringList{"CycleCount"});
    // A reading of 2950 becomes 29.5 °C.
    if (const auto hundredths = RegistryValue::integer(registry, QStringList{"Temperature"}))
        device.temperatureC = static_cast<double>(*hundredths) / kHundredthsPerDegree;
    const auto voltage = RegistryValue::integer(registry, QStringList{"Voltage"});
    const auto amperage = RegistryValue::signedCurrent(registry, QStringList{"InstantAmperage", "Amperage"});
    if (voltage && amperage) device.powerW = batteryPowerW(*amperage, *voltage);
    return device;
}

std::optional<double> batteryPowerW(qint64 amperagemA, qint64 voltagemV) {
    // Each factor is scaled as a double before the product, so two large 64-bit values cannot
    // overflow an integer. For -1500 mA at 4000 mV this gives -1.5 * 4 = -6 W: the current's sign
    // is kept, and the limit below therefore tests the magnitude.
    const double watts =
        (static_cast<double>(amperagemA) / kMilliPerUnit) * (static_cast<double>(voltagemV) / kMilliPerUnit);
    if (!std::isfinite(watts) || std::fabs(watts) > kLargestPowerW) return std::nullopt;
    return watts;
}

QStringList watchIdentifiers(const PropertyValue& pairedDevices) {
    const PropertyValue::List* items = pairedDevices.asList();
    if (!items) return {};
    QStringList ids;
    for (const PropertyValue& item : *items) {
        const auto id = item.asText();
        // One item that is not a text discards the identifiers gathered before it. The caller gets
        // the same empty list as for a phone without watches.
        if (!id) return {};
        ids << *id;
    }
    return ids;
}

}  // namespace MobileDeviceRead
