/*
 * Decides what a compact row of devices shows, as static functions that keep no state and take the
 * current time as an argument. items() merges device levels and accessories into one list,
 * visibleItems() cuts that list to its places, and the count functions turn a number of items into
 * badge, hint and filler columns. The cell functions then format one item, leaving colours and
 * level texts to DevicesView.
 */
#include "devices/devices_overview_card.h"

#include "devices/devices_view.h"
#include "platform/localization.h"

#include <QSet>

#include <algorithm>

namespace {

// The accessory's single battery, else the lower of its buds' levels that are known.
std::optional<qint64> accessoryLevel(const BTDevice& device) {
    if (device.battery) return device.battery;
    if (device.left && device.right) return std::min(*device.left, *device.right);
    return device.left ? device.left : device.right;
}

}  // namespace

QList<DevicesOverviewCard::Item> DevicesOverviewCard::items(const QList<DeviceLevel>& levels,
                                                            const QList<BTDevice>& accessories,
                                                            std::optional<Date> lastScan, Date now) {
    // The bound is strict: a scan 1799 s old counts, one 1800 s old does not. With no scan or an
    // old one, accessories add no items and their names hide no AirPods level either.
    const bool fresh = lastScan && now.secondsSince(*lastScan) < kBluetoothFreshSeconds;
    const QList<BTDevice> usable = fresh ? accessories : QList<BTDevice>{};
    QSet<QString> names;
    for (const BTDevice& device : usable) names.insert(device.name);

    QList<Item> result;
    for (const DeviceLevel& level : levels) {
        if (level.kind == DeviceLevel::Kind::airPods && names.contains(level.name)) continue;
        result.append(Item{level.id, level.name, level.symbol, level.percent, level.charging, level.seen});
    }
    for (const BTDevice& device : usable) {
        const std::optional<qint64> percent = accessoryLevel(device);
        if (!percent) continue;
        // lastScan is set here, since usable has devices only when fresh is true. The approximate
        // flag belongs to the battery figure, so a level taken from the buds stays exact.
        result.append(Item{"bt:" + device.id, device.name, DevicesView::accessorySymbol(device), *percent,
                           false, *lastScan, device.battery && device.batteryApproximate});
    }
    return result;
}

QList<DevicesOverviewCard::Item> DevicesOverviewCard::visibleItems(const QList<Item>& items) {
    if (items.size() <= kVisibleMaximum) return items;
    // Urgent items take the places first, then the others, each group in list order.
    QList<bool> kept(items.size(), false);
    qsizetype places = kVisibleMaximum;
    // With levels 80, 15, 60, 50, 10 and nothing charging, the urgent pass keeps 15 and 10, the
    // second keeps 80 and 60, and 50 is left out.
    for (const bool urgentPass : {true, false}) {
        for (qsizetype index = 0; index < items.size() && places > 0; ++index) {
            if (kept[index] || isUrgent(items[index]) != urgentPass) continue;
            kept[index] = true;
            --places;
        }
    }
    QList<Item> visible;
    // Collecting by index restores list order, so the row reads 80, 15, 60, 10.
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (kept[index]) visible.append(items[index]);
    }
    return visible;
}

qsizetype DevicesOverviewCard::extraCount(qsizetype itemCount) {
    return itemCount >= kVisibleMaximum ? itemCount - kVisibleMaximum : 0;
}

std::optional<QString> DevicesOverviewCard::badgeText(qsizetype itemCount) {
    const qsizetype extra = extraCount(itemCount);
    if (extra < 1) return std::nullopt;
    return QStringLiteral("+") + QString::number(extra);
}

qsizetype DevicesOverviewCard::fillerCount(qsizetype itemCount) {
    // The count is signed, so five items give -2, which is raised to 0.
    return std::max<qsizetype>(0, kMinimumColumns - itemCount);
}

DevicesView::LevelTone DevicesOverviewCard::cellTone(const Item& item, Date now) {
    return DevicesView::levelTone(item.percent, now.secondsSince(item.seen) >= kOldCellSeconds);
}

QString DevicesOverviewCard::cellToolTip(const Item& item, Date now) {
    const double age = now.secondsSince(item.seen);
    // Uses the threshold of cellTone, so the secondary figure and the age text begin together.
    if (!(age >= kOldCellSeconds)) return item.name;
    return item.name + QString::fromUtf8(" \u00B7 ") + DevicesView::updatedAgoText(age);
}

QString DevicesOverviewCard::cellText(const Item& item) {
    return DevicesView::levelText(item.percent, item.approximate);
}

QString DevicesOverviewCard::cellAccessibleName(const Item& item) {
    return item.name + QStringLiteral(", ") + cellText(item);
}

QString DevicesOverviewCard::accessibilityHint(qsizetype itemCount) {
    // Must agree with the number in badgeText: six items give "+2" in both.
    return itemCount > kVisibleMaximum ? QStringLiteral("+") + QString::number(itemCount - kVisibleMaximum)
                                       : QString();
}
