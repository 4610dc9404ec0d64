#pragma once

#include "devices/bt_device.h"
#include "devices/device_level.h"
#include "devices/devices_view.h"
#include "platform/date.h"

#include <QList>
#include <QString>

#include <optional>

// The rules of the Mac tab's compact card of the user's other devices: the items it is built from
// (the application also asks them to learn whether the card shows at all; the Mac tab shows the
// energy card in its place when it does not), which of them show, the badge, the fillers that keep
// a few cells at a third of the width, and each cell's colour and tooltip.
class DevicesOverviewCard {
public:
    // Posted on the in-process notification centre to ask the panel for its Devices tab.
    static constexpr const char* kOpenDevicesTab = "app.brightwell.openDevicesTab";
    // A Bluetooth scan counts only while it is younger than this.
    static constexpr double kBluetoothFreshSeconds = 1800;
    // The card shows at most this many devices.
    static constexpr qsizetype kVisibleMaximum = 4;
    // A device at or below this percent that is not charging is urgent.
    static constexpr qint64 kUrgentPercent = 20;
    // The row is laid out for at least this many cells.
    static constexpr qsizetype kMinimumColumns = 3;
    // A cell read this long ago or longer looks old: secondary figure, age in its tooltip.
    static constexpr double kOldCellSeconds = 120;

    struct Item {
        QString id;  // a level's id, or "bt:" and the accessory's id
        QString name;
        QString symbol;
        qint64 percent = 0;
        bool charging = false;  // always false for an accessory
        Date seen;              // for an accessory: the time of the scan
        bool approximate = false;  // the figure stands for a level word the accessory reported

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

    // The items beyond the four shown: n − 4 from four items on, else 0.
    static qsizetype extraCount(qsizetype itemCount);
    // "+2" beside the header while items are left off; none otherwise.
    static std::optional<QString> badgeText(qsizetype itemCount);
    // The empty columns after the cells: one or two items keep a third of the row each.
    static qsizetype fillerCount(qsizetype itemCount);
    // The figure's colour: secondary once the reading is 120 s old, else by level (charging does not
    // count; the ring shows it).
    static DevicesView::LevelTone cellTone(const Item& item, Date now);
    // The cell's tooltip as plain text: the name, and " · Updated 5m ago" once it is 120 s old.
    static QString cellToolTip(const Item& item, Date now);
    // The cell's figure: "63%", or "≈55%" for an approximate one.
    static QString cellText(const Item& item);
    // What assistive tools say of a cell: "iPhone, 63%".
    static QString cellAccessibleName(const Item& item);
    // The card's accessibility hint: "+2" while items are left off, else empty.
    static QString accessibilityHint(qsizetype itemCount);
};
