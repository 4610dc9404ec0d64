/*
 * Turns a snapshot into JSON and back, and projects a battery reading forward in time. Reading is
 * built from small getters that return none on a bad value; readMac and readDevice collect their
 * fields and test them together, and fromJson gives up at the first failure. The writing and
 * reading halves agree only through their key strings, so a renamed key has to change in both. The
 * projection works on a copy and touches neither the JSON code nor the original reading.
 */
#include "widgetdata/widget_snapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// Above this, doubles no longer hold every integer: 2^53 + 1 would be read as 2^53.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

// --- Writing ---

void putOptional(QJsonObject& object, const char* key, const std::optional<qint64>& value) {
    // An absent value writes no key, which optionalInteger reads back as absent.
    if (value) object.insert(QLatin1String(key), *value);
}

QJsonObject macObject(const WidgetSnapshot::Mac& mac) {
    QJsonObject object{{"percent", mac.percent}, {"charging", mac.charging}, {"plugged", mac.plugged}};
    putOptional(object, "minutesToEmpty", mac.minutesToEmpty);
    putOptional(object, "minutesToFull", mac.minutesToFull);
    putOptional(object, "healthPercent", mac.healthPercent);
    return object;
}

QJsonObject deviceObject(const WidgetSnapshot::Device& device) {
    return {{"id", device.id},
            {"name", device.name},
            {"kind", device.kind},
            {"symbol", device.symbol},
            {"percent", device.percent},
            {"charging", device.charging},
            {"seen", device.seen.unixSeconds()}};
}

// --- Reading: every getter gives none for a missing key or a value of another kind ---

std::optional<QString> text(const QJsonObject& object, const char* key) {
    // A missing key yields an undefined value, which fails the type test as well, so one check
    // covers both cases.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<bool> boolean(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isBool()) return std::nullopt;
    return value.toBool();
}

std::optional<double> number(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble()) return std::nullopt;
    return value.toDouble();
}

// A JSON number without a fraction, within the integers a JSON number keeps exactly.
std::optional<qint64> integer(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble()) return std::nullopt;
    const double real = value.toDouble();
    // 76.0 passes and 76.5 does not. The range test also keeps the conversion to qint64 below from
    // overflowing.
    if (std::trunc(real) != real || std::abs(real) > kLargestExactInteger) return std::nullopt;
    return value.toInteger();
}

// An optional integer: missing or null is absent (the outer optional holds); anything else that
// is no integer fails the file (the outer optional is empty).
std::optional<std::optional<qint64>> optionalInteger(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    // The inner type is spelled out because a plain std::nullopt would empty the outer optional
    // and so fail the file. A missing key gives an outer optional holding an empty one, 252 gives
    // 252, and the text "252" gives an empty outer one.
    if (value.isUndefined() || value.isNull()) return std::optional<qint64>();
    const std::optional<qint64> read = integer(object, key);
    // Without this check, returning an empty `read` would wrap it in a filled outer optional, and
    // a malformed value would pass as an absent one.
    if (!read) return std::nullopt;
    return read;
}

std::optional<WidgetSnapshot::Mac> readMac(const QJsonObject& object) {
    const auto percent = integer(object, "percent");
    const auto charging = boolean(object, "charging");
    const auto plugged = boolean(object, "plugged");
    const auto toEmpty = optionalInteger(object, "minutesToEmpty");
    const auto toFull = optionalInteger(object, "minutesToFull");
    const auto health = optionalInteger(object, "healthPercent");
    // For the last three, only the outer optional is tested here, so absent times or health do not
    // reject the reading.
    if (!percent || !charging || !plugged || !toEmpty || !toFull || !health) return std::nullopt;
    // The values are matched to the members by position, so this list has to follow the
    // declaration order of Mac; each * removes only the outer optional.
    return WidgetSnapshot::Mac{*percent, *charging, *plugged, *toEmpty, *toFull, *health};
}

std::optional<WidgetSnapshot::Device> readDevice(const QJsonObject& object) {
    const auto id = text(object, "id");
    const auto name = text(object, "name");
    const auto kind = text(object, "kind");
    const auto symbol = text(object, "symbol");
    const auto percent = integer(object, "percent");
    const auto charging = boolean(object, "charging");
    const auto seen = number(object, "seen");
    if (!id || !name || !kind || !symbol || !percent || !charging || !seen) return std::nullopt;
    // Also positional, in the declaration order of Device. The time is read as a number, not an
    // integer, because it may carry a fraction.
    return WidgetSnapshot::Device{*id, *name, *kind, *symbol, *percent, *charging, Date::fromUnixSeconds(*seen)};
}

}  // namespace

QByteArray WidgetSnapshot::toJson() const {
    QJsonArray deviceList;
    for (const Device& device : devices) deviceList.append(deviceObject(device));
    QJsonObject root{{"written", written.unixSeconds()}, {"devices", deviceList}};
    if (mac) root.insert(QStringLiteral("mac"), macObject(*mac));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<WidgetSnapshot> WidgetSnapshot::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Empty input is a parse error, and a top-level array is refused here too.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject root = document.object();

    const auto written = number(root, "written");
    const QJsonValue deviceList = root.value(QStringLiteral("devices"));
    // The device list is required but may be empty.
    if (!written || !deviceList.isArray()) return std::nullopt;
    WidgetSnapshot snapshot;
    snapshot.written = Date::fromUnixSeconds(*written);
    for (const QJsonValue& entry : deviceList.toArray()) {
        if (!entry.isObject()) return std::nullopt;
        const std::optional<Device> device = readDevice(entry.toObject());
        if (!device) return std::nullopt;
        snapshot.devices.append(*device);
    }
    const QJsonValue mac = root.value(QStringLiteral("mac"));
    // A snapshot without a Mac is complete, so it is returned here, before the checks that treat a
    // bad "mac" as a failure.
    if (mac.isUndefined() || mac.isNull()) return snapshot;
    if (!mac.isObject()) return std::nullopt;
    snapshot.mac = readMac(mac.toObject());
    // The absent case has already returned, so an empty result here can only mean malformed
    // fields.
    if (!snapshot.mac) return std::nullopt;
    return snapshot;
}

const WidgetSnapshot& WidgetSnapshot::sample() {
    // Initialised once, even with several threads calling; its dates therefore stay at the moment
    // of the first call.
    static const WidgetSnapshot built = [] {
        const Date now = Date::now();
        WidgetSnapshot snapshot;
        snapshot.written = now;
        snapshot.mac = Mac{76, false, false, 252, std::nullopt, 96};
        snapshot.devices = {
            {"p", "iPhone", "iPhone", "iphone.gen3", 64, false, now},
            {"w", "Apple Watch", "watch", "applewatch.watchface", 58, true, now},
            {"a", "AirPods Pro", "airPods", "airpods.pro", 81, false, now},
        };
        return snapshot;
    }();
    return built;
}

WidgetSnapshot::Mac WidgetSnapshot::Mac::projected(qint64 minutes) const {
    if (minutes <= 0) return *this;
    Mac later = *this;
    // std::round takes halves away from zero: a loss of 12.5 points is 13.
    if (charging && minutesToFull && *minutesToFull > 0) {
        const qint64 full = *minutesToFull;
        // Capping the minutes at `full` limits the gain to what is missing. At 80 % with 40
        // minutes to full, 10 minutes later gives 10 * 20 / 40 = 5, so 85 % and 30 minutes left;
        // 60 minutes later gives 100 % and no time. The condition above keeps the divisor
        // positive.
        const double gained = static_cast<double>(std::min(full, minutes)) * static_cast<double>(100 - percent) /
                              static_cast<double>(full);
        later.percent = std::min<qint64>(percent + static_cast<qint64>(std::round(gained)), 100);
        later.minutesToFull = minutes >= full ? std::nullopt : std::optional<qint64>(full - minutes);
        return later;
    }
    // Plugged in without charging matches neither branch, so the copy goes back as it was.
    if (!plugged && minutesToEmpty && *minutesToEmpty > 0) {
        const qint64 empty = *minutesToEmpty;
        const double lost =
            static_cast<double>(std::min(empty, minutes)) * static_cast<double>(percent) / static_cast<double>(empty);
        // The change is rounded, not the level: 75 % with 60 minutes left loses 12.5 points in 10
        // minutes, taken as 13, which leaves 62 and not 63. For the sample's 76 % and 252 minutes,
        // 63 minutes cost 19 points, leaving 57 %.
        later.percent = std::max<qint64>(percent - static_cast<qint64>(std::round(lost)), 0);
        // At or past the end the time becomes absent rather than 0, so projecting that result
        // again changes nothing.
        later.minutesToEmpty = minutes >= empty ? std::nullopt : std::optional<qint64>(empty - minutes);
    }
    return later;
}
