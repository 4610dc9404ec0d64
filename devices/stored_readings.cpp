/*
 * Converts device records to JSON and back, and filters them at both ends. On the way out
 * `worthSaving` picks the records and `encode` writes them; on the way in `decode` rebuilds them
 * and `restorable` keeps those whose read time still fits. `encodeRecord` and `decodeRecord` spell
 * the same keys separately, so a field added or renamed in one must change in the other. Both
 * directions are all or nothing: one record that cannot be converted gives none for the whole
 * list.
 */
#include "devices/stored_readings.h"

#include "battery/store_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace StoredReadings {

namespace {

// One optional member: absent or null is none; a value of another kind spoils the record.
template <typename Value, typename Read>
bool readOptional(const QJsonObject& object, const char* key, std::optional<Value>& field, Read read) {
    const QJsonValue value = object.value(QLatin1String(key));
    // `QJsonObject::value` gives Undefined for a missing key. Both cases succeed and leave `field`
    // untouched.
    if (value.isUndefined() || value.isNull()) return true;
    field = read(value);
    return field.has_value();
}

// The caller passes `write` because a date needs its own JSON form, while the other kinds convert
// directly.
template <typename Value, typename Write>
void writeOptional(QJsonObject& object, const char* key, const std::optional<Value>& field, Write write) {
    if (field) object.insert(QLatin1String(key), write(*field));
}

std::optional<IOSDevice> decodeRecord(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = StoreFile::text(object.value("id"));
    const auto name = StoreFile::text(object.value("name"));
    const auto needsTrust = StoreFile::boolean(object.value("needsTrust"));
    const auto viaWiFi = StoreFile::boolean(object.value("viaWiFi"));
    // Checked before the device is built, since the lines below dereference all four.
    if (!id || !name || !needsTrust || !viaWiFi) return std::nullopt;
    IOSDevice device{.id = *id, .name = *name};
    device.needsTrust = *needsTrust;
    device.viaWiFi = *viaWiFi;
    // The chain stops at the first malformed member, and the partly filled `device` is then
    // dropped. Keys not named here are never looked at, so extra members do not spoil a record.
    const bool wellFormed = readOptional(object, "model", device.model, StoreFile::text) &&
                            readOptional(object, "iosVersion", device.iosVersion, StoreFile::text) &&
                            readOptional(object, "batteryPercent", device.batteryPercent, StoreFile::integer) &&
                            readOptional(object, "isCharging", device.isCharging, StoreFile::boolean) &&
                            readOptional(object, "readAt", device.readAt, StoreFile::date) &&
                            readOptional(object, "healthPercent", device.healthPercent, StoreFile::integer) &&
                            readOptional(object, "currentChargemAh", device.currentChargemAh, StoreFile::integer) &&
                            readOptional(object, "fullChargemAh", device.fullChargemAh, StoreFile::integer) &&
                            readOptional(object, "designCapacitymAh", device.designCapacitymAh, StoreFile::integer) &&
                            readOptional(object, "cycleCount", device.cycleCount, StoreFile::integer) &&
                            readOptional(object, "temperatureC", device.temperatureC, StoreFile::real) &&
                            readOptional(object, "powerW", device.powerW, StoreFile::real) &&
                            readOptional(object, "pairedPhoneName", device.pairedPhoneName, StoreFile::text);
    if (!wellFormed) return std::nullopt;
    return device;
}

// Expects finite reals, as JSON has no number for NaN or infinity; `encode` checks them before it
// calls this.
QJsonObject encodeRecord(const IOSDevice& device) {
    const auto same = [](const auto& value) { return QJsonValue(value); };
    QJsonObject object{{"id", device.id},
                       {"name", device.name},
                       {"needsTrust", device.needsTrust},
                       {"viaWiFi", device.viaWiFi}};
    writeOptional(object, "model", device.model, same);
    writeOptional(object, "iosVersion", device.iosVersion, same);
    writeOptional(object, "batteryPercent", device.batteryPercent, same);
    writeOptional(object, "isCharging", device.isCharging, same);
    writeOptional(object, "readAt", device.readAt, StoreFile::dateValue);
    writeOptional(object, "healthPercent", device.healthPercent, same);
    writeOptional(object, "currentChargemAh", device.currentChargemAh, same);
    writeOptional(object, "fullChargemAh", device.fullChargemAh, same);
    writeOptional(object, "designCapacitymAh", device.designCapacitymAh, same);
    writeOptional(object, "cycleCount", device.cycleCount, same);
    writeOptional(object, "temperatureC", device.temperatureC, same);
    writeOptional(object, "powerW", device.powerW, same);
    writeOptional(object, "pairedPhoneName", device.pairedPhoneName, same);
    return object;
}

// An absent value passes, because nothing is written for it.
bool isFinite(const std::optional<double>& value) {
    return !value || std::isfinite(*value);
}

}  // namespace

QList<IOSDevice> worthSaving(const QList<IOSDevice>& devices) {
    QList<IOSDevice> kept;
    for (const IOSDevice& device : devices) {
        // The read time is needed as well as the percent: `restorable` skips a record without one,
        // so saving it would gain nothing.
        if (device.batteryPercent && device.readAt && !device.needsTrust) kept.append(device);
    }
    return kept;
}

// An empty list becomes an empty JSON array, not none, and `decode` turns that back into an empty
// list.
std::optional<QByteArray> encode(const QList<IOSDevice>& devices) {
    QJsonArray records;
    for (const IOSDevice& device : devices) {
        const bool finite = isFinite(device.temperatureC) && isFinite(device.powerW) &&
                            (!device.readAt || std::isfinite(device.readAt->sinceReference));
        // Ends the whole encoding, and the records converted so far are dropped with it.
        if (!finite) return std::nullopt;
        records.append(encodeRecord(device));
    }
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

std::optional<QList<IOSDevice>> decode(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<IOSDevice> devices;
    for (const QJsonValue& value : document.array()) {
        const auto device = decodeRecord(value);
        // Likewise drops the devices already decoded, so a caller never gets part of a stored
        // list.
        if (!device) return std::nullopt;
        devices.append(*device);
    }
    return devices;
}

QList<IOSDevice> restorable(const QList<IOSDevice>& records, Date now) {
    QList<IOSDevice> kept;
    for (const IOSDevice& record : records) {
        if (!record.readAt) continue;
        const double age = now.secondsSince(*record.readAt);
        // The age is positive for a reading in the past and negative for one dated ahead. A
        // reading 1799 s old is kept and one 1800 s old is not; one dated 60 s ahead has an age of
        // -60 and is kept, one dated 61 s ahead is not.
        if (age < kRestoreMaxAgeSeconds && -age <= kRestoreMaxAheadSeconds) kept.append(record);
    }
    return kept;
}

}  // namespace StoredReadings
