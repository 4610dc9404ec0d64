#include "devices/devices_overview_card.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace {

const Date kNow{780000000.0};

using Item = DevicesOverviewCard::Item;

// One item per percent, id "0", "1", …; a negative percent stands for that level while charging.
QList<Item> items(std::initializer_list<int> percents) {
    QList<Item> list;
    for (const int percent : percents) {
        const QString id = QString::number(list.size());
        list.append(Item{id, id, "iphone", std::abs(percent), percent < 0, kNow});
    }
    return list;
}

QStringList idsOf(const QList<Item>& list) {
    QStringList ids;
    for (const Item& item : list) ids << item.id;
    return ids;
}

TEST(DevicesOverviewCard, VisibleItemsKeepUrgentOnesFirstInListOrder) {
    struct Case {
        const char* name;
        QList<Item> items;
        QStringList visible;
    } const cases[] = {
        {"none", items({}), {}},
        {"four as they are", items({60, 5, 60, 60}), {"0", "1", "2", "3"}},
        {"five, none urgent: the first four", items({60, 60, 60, 60, 60}), {"0", "1", "2", "3"}},
        {"a low fifth", items({60, 60, 60, 60, 9}), {"0", "1", "2", "4"}},
        {"the fifth and sixth low", items({60, 60, 60, 60, 9, 9}), {"0", "1", "4", "5"}},
        {"five low of six: the first four low", items({9, 60, 9, 9, 9, 9}), {"0", "2", "3", "4"}},
        {"20 % is urgent, 21 % is not", items({21, 21, 21, 21, 20}), {"0", "1", "2", "4"}},
        {"a low device that charges is not urgent", items({60, 60, 60, 60, -15}), {"0", "1", "2", "3"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idsOf(DevicesOverviewCard::visibleItems(c.items)), c.visible) << c.name;
    }
}

}  // namespace
