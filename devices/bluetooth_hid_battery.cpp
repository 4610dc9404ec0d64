/*
 * Turns input-device registry entries into battery records in two steps. `scan` keeps each entry
 * that has a name and either an exact percent or a known level word, and `devices` then removes
 * built-in and repeated rows and converts the rest. Property values may be stored as different
 * number kinds, so small helpers normalise them first. `merge` is separate from this path: it
 * joins two finished device lists by name, and the scanner chains it to rank its sources.
 */
#include "devices/bluetooth_hid_battery.h"

#include "devices/text_order.h"
#include "platform/device_sources.h"
#include "platform/platform.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace BluetoothHIDBattery {

namespace {

const QStringList kPercentKeys = {QStringLiteral("BatteryPercent"), QStringLiteral("BatteryLevel"),
                                  QStringLiteral("DeviceBatteryLevel"), QStringLiteral("BatteryPercentage")};
constexpr qint64 kMaximumPercent = 100;

constexpr qint64 kDigitizerPage = 13;
constexpr qint64 kTouchPadUsage = 5;
constexpr qint64 kGenericDesktopPage = 1;
constexpr qint64 kMouseUsage = 2;
constexpr qint64 kKeyboardUsage = 6;
constexpr qint64 kKeypadUsage = 7;

// A number of any stored kind holding a whole value from 0 to 100; a real is checked finite and
// whole before it becomes an integer.
std::optional<qint64> wholePercent(const PropertyValue& value) {
    if (const auto number = value.asSignedInteger()) {
        // A signed number out of range ends the check at once: 255 or -1 gives none, without
        // trying the other number kinds.
        if (*number >= 0 && *number <= kMaximumPercent) return number;
        return std::nullopt;
    }
    if (const auto number = value.asUnsignedInteger()) {
        // The comparison is made unsigned, before the conversion. A huge value converted first
        // could turn negative.
        if (*number <= quint64(kMaximumPercent)) return qint64(*number);
        return std::nullopt;
    }
    if (const auto number = value.asReal()) {
        // 64.0 becomes 64, while 64.5, NaN and infinity give none. The tests must come before the
        // cast, because casting a real outside the integer's range is undefined.
        if (std::isfinite(*number) && std::trunc(*number) == *number && *number >= 0 &&
            *number <= kMaximumPercent) {
            return qint64(*number);
        }
    }
    return std::nullopt;
}

const QStringList kNameKeys = {QStringLiteral("Product"), QStringLiteral("DeviceName"), QStringLiteral("BD_ADDR")};

std::optional<QString> textOf(const PropertyDictionary& properties, const QString& key) {
    const PropertyValue* value = findProperty(properties, key);
    return value ? value->asText() : std::nullopt;
}

// The integer value of a number of any stored kind (a real loses its fraction).
std::optional<qint64> integerOf(const PropertyDictionary& properties, const QString& key) {
    const PropertyValue* value = findProperty(properties, key);
    if (!value) return std::nullopt;
    if (const auto number = value->asSignedInteger()) return number;
    if (const auto number = value->asUnsignedInteger()) return qint64(*number);
    // The 1e18 bound lies below the largest qint64, about 9.2e18, so the cast is always defined.
    // Here 6.7 becomes 6, unlike in `wholePercent`, which refuses fractions.
    if (const auto number = value->asReal(); number && std::isfinite(*number) && std::fabs(*number) < 1e18)
        return qint64(*number);
    return std::nullopt;
}

// The first name key holding text; an empty one does not fall back to the next.
std::optional<QString> nameOf(const PropertyDictionary& properties) {
    for (const QString& key : kNameKeys) {
        if (auto name = textOf(properties, key)) {
            if (name->isEmpty()) return std::nullopt;
            return name;
        }
    }
    return std::nullopt;
}

}  // namespace

QList<Raw> scan(HidBatteries& source) {
    QList<Raw> raws;
    for (const QString& registryClass : registryClasses) {
        for (const PropertyDictionary& properties : source.entries(registryClass)) {
            const auto exact = percent(properties);
            // The level word is consulted only when no key gave an exact percent, so an exact
            // figure is never replaced by an approximate one.
            const auto level = exact ? std::nullopt : levelOfWord(properties);
            // `level` tells whether the word was recognised, not whether it has a figure.
            // "Unknown" therefore passes and yields a row with no percent. This check also
            // guarantees that `level` is set wherever `level->percent` is read below.
            if (!exact && !level) continue;
            const auto name = nameOf(properties);
            if (!name) continue;
            // A missing "Built-In", or one that is not a boolean, counts as false, so `devices`
            // treats the entry as an external accessory.
            const PropertyValue* builtIn = findProperty(properties, QStringLiteral("Built-In"));
            raws.append(Raw{*name, exact ? exact : level->percent,
                            textOf(properties, QStringLiteral("Transport")),
                            builtIn ? builtIn->asBoolean().value_or(false) : false,
                            integerOf(properties, QStringLiteral("PrimaryUsagePage")),
                            integerOf(properties, QStringLiteral("PrimaryUsage")), level.has_value()});
        }
    }
    return raws;
}

std::optional<Level> levelOfWord(const PropertyDictionary& properties) {
    // The mapped value is itself optional, which separates a known word without a figure
    // ("Unknown") from a word that is not in the table.
    static const QHash<QString, std::optional<qint64>> kLevels = {
        {QStringLiteral("Critical"), 5}, {QStringLiteral("Low"), 10},
        {QStringLiteral("Normal"), 55},  {QStringLiteral("High"), 70},
        {QStringLiteral("Full"), 100},   {QStringLiteral("Unknown"), std::nullopt},
    };
    const auto word = textOf(properties, QStringLiteral("BatteryLevelWord"));
    if (!word) return std::nullopt;
    // Surrounding white space is ignored but letter case counts: "Full" followed by a line feed
    // gives 100, "full" gives no level.
    const auto found = kLevels.constFind(word->trimmed());
    if (found == kLevels.cend()) return std::nullopt;
    return Level{*found};
}

BTDevice::Bus busOf(const std::optional<QString>& transport) {
    if (!transport) return BTDevice::Bus::other;
    if (transport->compare(QLatin1String("Bluetooth"), Qt::CaseInsensitive) == 0)
        return BTDevice::Bus::bluetooth;
    if (transport->compare(QLatin1String("USB"), Qt::CaseInsensitive) == 0) return BTDevice::Bus::usb;
    return BTDevice::Bus::other;
}

QList<Raw> scan() {
    return scan(Platform::hidBatteries());
}

std::optional<qint64> percent(const PropertyDictionary& properties) {
    for (const QString& key : kPercentKeys) {
        const PropertyValue* value = findProperty(properties, key);
        if (!value) continue;
        // An unusable value does not end the search: with "BatteryPercent" at 255 and
        // "BatteryLevel" at 80 the result is 80.
        if (const auto found = wholePercent(*value)) return found;
    }
    return std::nullopt;
}

BTDevice::Kind kind(const Raw& raw) {
    if (raw.usagePage) {
        // `usage` is optional, and an absent one equals none of the constants. Such a row, like
        // any pair of codes not listed here, falls through to the name.
        if (*raw.usagePage == kDigitizerPage && raw.usage == kTouchPadUsage) return BTDevice::Kind::trackpad;
        if (*raw.usagePage == kGenericDesktopPage) {
            if (raw.usage == kKeyboardUsage || raw.usage == kKeypadUsage) return BTDevice::Kind::keyboard;
            if (raw.usage == kMouseUsage) return BTDevice::Kind::mouse;
        }
    }
    return BTDevice::classify(std::nullopt, raw.product);
}

QList<BTDevice> devices(const QList<Raw>& raws) {
    QList<BTDevice> result;
    QSet<QString> keys;
    for (const Raw& raw : raws) {
        // The filters run before the name is recorded. A built-in keyboard thus does not use up
        // its name, and an external one with the same name is still listed.
        if (raw.builtIn) continue;
        if (raw.transport && raw.transport->compare(QLatin1String("FIFO"), Qt::CaseInsensitive) == 0)
            continue;
        if (raw.product.contains(QLatin1String("internal"), Qt::CaseInsensitive)) continue;
        const QString key = raw.product.toLower();
        // The first row of a name wins whatever its percent, so the order of `registryClasses`
        // decides which entry represents an accessory listed by several classes.
        if (keys.contains(key)) continue;
        keys.insert(key);
        // The id rests on the lower-cased name alone, so it stays the same from scan to scan while
        // the name does. A row without a figure is not marked approximate, since there is no
        // number to qualify.
        result.append(BTDevice{"hid-" + key, raw.product, kind(raw), raw.percent, std::nullopt, std::nullopt,
                               std::nullopt, raw.approximate && raw.percent, busOf(raw.transport)});
    }
    TextOrder::sortByName(result);
    return result;
}

QList<BTDevice> merge(const QList<BTDevice>& base, const QList<BTDevice>& other) {
    QList<BTDevice> merged = base;
    QSet<QString> names;
    // Only `base` fills the set, and names are compared without regard to case: "MX Keys" in
    // `base` keeps out "mx keys" from `other`. Repeated names within `base` all stay.
    for (const BTDevice& device : base) names.insert(device.name.toLower());
    // Names taken from `other` are not added to the set: two of its devices of one name both stay.
    for (const BTDevice& device : other) {
        if (!names.contains(device.name.toLower())) merged.append(device);
    }
    TextOrder::sortByName(merged);
    return merged;
}

}  // namespace BluetoothHIDBattery
