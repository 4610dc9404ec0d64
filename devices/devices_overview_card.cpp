#include "devices/devices_overview_card.h"

#include "devices/devices_view.h"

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
        result.append(Item{"bt:" + device.id, device.name, DevicesView::accessorySymbol(device), *percent,
                           false, *lastScan});
    }
    return result;
}

QList<DevicesOverviewCard::Item> DevicesOverviewCard::visibleItems(const QList<Item>& items) {
    if (items.size() <= kVisibleMaximum) return items;
    // Urgent items take the places first, then the others, each group in list order.
    QList<bool> kept(items.size(), false);
    qsizetype places = kVisibleMaximum;
    for (const bool urgentPass : {true, false}) {
        for (qsizetype index = 0; index < items.size() && places > 0; ++index) {
            if (kept[index] || isUrgent(items[index]) != urgentPass) continue;
            kept[index] = true;
            --places;
        }
    }
    QList<Item> visible;
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (kept[index]) visible.append(items[index]);
    }
    return visible;
}
