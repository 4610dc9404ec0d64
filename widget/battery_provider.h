#pragma once

#include "platform/date.h"
#include "platform/property_value.h"
#include "ui/battery_widget_view.h"
#include "widgetdata/widget_snapshot.h"

#include <QList>

#include <optional>
#include <vector>

// One moment of the desktop widget's timeline: what the card shows from `date` on.
struct BatteryEntry {
    Date date;
    std::optional<WidgetSnapshot> snapshot;  // the file as read, the same in every entry
    std::optional<WidgetSnapshot::Mac> mac;  // the Mac projected to `date`
    WidgetFamily family = WidgetFamily::Small;

    bool operator==(const BatteryEntry&) const = default;
};

// The widget's timeline: the snapshot file and the live battery, projected over half an hour. Every
// request is worked out afresh; nothing is kept, written or logged (a failure is missing data).
namespace BatteryProvider {

inline constexpr int kEntryCount = 7;
inline constexpr qint64 kEntryMinutes = 5;

// The Mac's reading from the power-source descriptions, in their order: the first internal battery
// with an integer current capacity and a positive integer maximum. Its percent is clamped into
// 0-100 (a pack past its maximum shows 100). None without sources or without such a battery.
std::optional<WidgetSnapshot::Mac> liveMac(const std::optional<std::vector<PropertyDictionary>>& sources);
// The same over the power sources of the running platform.
std::optional<WidgetSnapshot::Mac> liveMac();

// The reading to show: the live one with the file's health (none without a file or its Mac), or
// without a live one the file's Mac unchanged, or none.
std::optional<WidgetSnapshot::Mac> chosenMac(const std::optional<WidgetSnapshot::Mac>& live,
                                             const std::optional<WidgetSnapshot>& snapshot);

// Seven entries five minutes apart from `now`, each projected from the unprojected reading.
QList<BatteryEntry> entries(WidgetFamily family, Date now, const std::optional<WidgetSnapshot>& snapshot,
                            const std::optional<WidgetSnapshot::Mac>& live);
// The same over the snapshot file (read whole, each time) and the live power sources.
QList<BatteryEntry> entries(WidgetFamily family, Date now);

// The sample, unprojected, standing for now: before there is anything to draw and in previews.
BatteryEntry placeholder(WidgetFamily family, Date now);
// A single picture: the placeholder in a preview, else the first entry of a fresh timeline.
BatteryEntry snapshotEntry(WidgetFamily family, Date now, bool preview);

// The index of the entry that stands for `moment`: the last one whose date has come (the first
// before any has). -1 for an empty list.
qsizetype entryAt(const QList<BatteryEntry>& timeline, Date moment);

}  // namespace BatteryProvider
