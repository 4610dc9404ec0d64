#pragma once

#include "devices/bt_device.h"
#include "devices/device_level.h"
#include "platform/date.h"

#include <QList>
#include <QString>

#include <optional>

// The Mac tab's compact card of the user's other devices. For now it holds the rule that builds
// its rows, which the application also asks to learn whether the card shows at all (the Mac tab
// shows the energy card in its place when it does not).
class DevicesOverviewCard {
public:
    // A Bluetooth scan counts only while it is younger than this.
    static constexpr double kBluetoothFreshSeconds = 1800;
    // The card shows at most this many devices.
    static constexpr qsizetype kVisibleMaximum = 4;
    // A device at or below this percent that is not charging is urgent.
    static constexpr qint64 kUrgentPercent = 20;

    struct Item {
        QString id;  // a level's id, or "bt:" and the accessory's id
        QString name;
        QString symbol;
        qint64 percent = 0;
        bool charging = false;  // always false for an accessory
        Date seen;              // for an accessory: the time of the scan

        bool operator==(const Item&) const = default;
    };

    // The device levels (AirPods left out when an accessory of a fresh scan has the same name),
    // then the accessories of a scan under 1800 s old that have a level. Empty: the card is hidden.
    static QList<Item> items(const QList<DeviceLevel>& levels, const QList<BTDevice>& accessories,
                             std::optional<Date> lastScan, Date now);
    // At most four of the items, in their order: urgent ones first, so a low device that is not
    // charging is never the one left off while fewer than four such devices exist.
    static QList<Item> visibleItems(const QList<Item>& items);
    static bool isUrgent(const Item& item) { return item.percent <= kUrgentPercent && !item.charging; }
};
