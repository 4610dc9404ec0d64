/*
 * Turns the power-source descriptions and the snapshot file into timeline entries. liveMac() reads
 * the charge, chosenMac() joins it with the file's Mac, and entries() projects that single reading
 * forward into a list. snapshotEntry() and entryAt() then pick one entry, for a picture or for a
 * moment. No state is held between calls, so two requests can see different readings.
 */
#include "widget/battery_provider.h"

#include "battery/rounding.h"
#include "platform/platform.h"
#include "platform/power_sources.h"
#include "widgetdata/widget_snapshot_file.h"

#include <algorithm>
#include <limits>

namespace BatteryProvider {

namespace {

// The value at `key` when it is an integer of either sign that fits in 64 signed bits.
std::optional<qint64> integerAt(const PropertyDictionary& description, const char* key) {
    const auto found = description.find(QString::fromLatin1(key));
    if (found == description.end()) return std::nullopt;
    if (const auto value = found->second.asSignedInteger()) return value;
    // An unsigned value above the signed maximum would not survive the cast, so it counts as
    // missing.
    if (const auto value = found->second.asUnsignedInteger();
        value && *value <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return static_cast<qint64>(*value);
    return std::nullopt;
}

std::optional<QString> textAt(const PropertyDictionary& description, const char* key) {
    const auto found = description.find(QString::fromLatin1(key));
    return found == description.end() ? std::nullopt : found->second.asText();
}

std::optional<bool> booleanAt(const PropertyDictionary& description, const char* key) {
    const auto found = description.find(QString::fromLatin1(key));
    return found == description.end() ? std::nullopt : found->second.asBoolean();
}

// Drops zero and negative values, so a time that is present is always at least one minute.
std::optional<qint64> positive(std::optional<qint64> value) {
    return value && *value > 0 ? value : std::nullopt;
}

}  // namespace

std::optional<WidgetSnapshot::Mac> liveMac(const std::optional<std::vector<PropertyDictionary>>& sources) {
    if (!sources) return std::nullopt;
    for (const PropertyDictionary& description : *sources) {
        if (textAt(description, "Type") != QStringLiteral("InternalBattery")) continue;
        const std::optional<qint64> current = integerAt(description, "Current Capacity");
        const std::optional<qint64> maximum = integerAt(description, "Max Capacity");
        // The maximum is the divisor below, so zero has to be ruled out first. Skipping instead of
        // returning lets a later source still supply the reading.
        if (!current || !maximum || *maximum <= 0) continue;

        WidgetSnapshot::Mac mac;
        mac.charging = booleanAt(description, "Is Charging").value_or(false);
        // A missing state compares unequal to the text, so the Mac then counts as running on its
        // battery.
        mac.plugged = textAt(description, "Power Source State") == QStringLiteral("AC Power");
        // Worked out in doubles, because integer division would give 0 for any charge below full.
        // 4200 of 5000 gives 84; 5100 of 5000 gives 102, which the clamp cuts to 100.
        const double share = static_cast<double>(*current) / static_cast<double>(*maximum) * 100.0;
        mac.percent = std::clamp<qint64>(roundHalfAwayFromZero(share), 0, 100);
        if (!mac.plugged) mac.minutesToEmpty = positive(integerAt(description, "Time to Empty"));
        if (mac.charging) mac.minutesToFull = positive(integerAt(description, "Time to Full Charge"));
        return mac;
    }
    return std::nullopt;
}

std::optional<WidgetSnapshot::Mac> liveMac() {
    return liveMac(Platform::powerSources().sources());
}

std::optional<WidgetSnapshot::Mac> chosenMac(const std::optional<WidgetSnapshot::Mac>& live,
                                             const std::optional<WidgetSnapshot>& snapshot) {
    const std::optional<WidgetSnapshot::Mac> fileMac = snapshot ? snapshot->mac : std::nullopt;
    if (!live) return fileMac;
    WidgetSnapshot::Mac chosen = *live;
    // liveMac() leaves the health unset, so the file is its only source here.
    chosen.healthPercent = fileMac ? fileMac->healthPercent : std::nullopt;
    return chosen;
}

QList<BatteryEntry> entries(WidgetFamily family, Date now, const std::optional<WidgetSnapshot>& snapshot,
                            const std::optional<WidgetSnapshot::Mac>& live) {
    const std::optional<WidgetSnapshot::Mac> mac = chosenMac(live, snapshot);
    QList<BatteryEntry> timeline;
    timeline.reserve(kEntryCount);
    for (int i = 0; i < kEntryCount; ++i) {
        // The offset is counted from `now`, not from the entry before: entry 3 lies 15 minutes, or
        // 900 seconds, ahead, and the reading is projected by those same 15 minutes.
        const qint64 minutes = kEntryMinutes * i;
        BatteryEntry entry;
        entry.date = now.addingSeconds(static_cast<double>(minutes) * 60);
        entry.snapshot = snapshot;
        if (mac) entry.mac = mac->projected(minutes);
        entry.family = family;
        timeline.append(entry);
    }
    return timeline;
}

QList<BatteryEntry> entries(WidgetFamily family, Date now) {
    return entries(family, now, WidgetSnapshotFile::read(), liveMac());
}

BatteryEntry placeholder(WidgetFamily family, Date now) {
    const WidgetSnapshot& sample = WidgetSnapshot::sample();
    return {now, sample, sample.mac, family};
}

BatteryEntry snapshotEntry(WidgetFamily family, Date now, bool preview) {
    if (preview) return placeholder(family, now);
    // first() needs a list that is not empty; entries() always returns kEntryCount of them.
    return entries(family, now).first();
}

qsizetype entryAt(const QList<BatteryEntry>& timeline, Date moment) {
    if (timeline.isEmpty()) return -1;
    qsizetype index = 0;
    // Later matches overwrite earlier ones, so the dates must ascend. With entries at 12:00, 12:05
    // and 12:10, the moment 12:07 gives 1 and 11:59 leaves 0.
    for (qsizetype i = 1; i < timeline.size(); ++i)
        if (timeline[i].date <= moment) index = i;
    return index;
}

}  // namespace BatteryProvider
