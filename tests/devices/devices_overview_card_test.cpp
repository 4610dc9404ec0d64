/*
 * Checks the rules that turn a device list into overview card cells: which items get a place, what
 * the badge and hint say about the rest, and how one item's tone, text, tooltip and accessible
 * name are formed. The functions under test are static and take the current time as an argument,
 * so the cases pass a fixed moment and need no clock or widget. Tests that compare words set
 * English first and set the language again at their end.
 */
#include "devices/devices_overview_card.h"
#include "devices/devices_test_support.h"
#include "platform/localization.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace {

using Item = DevicesOverviewCard::Item;

// One item per percent, id "0", "1", …; a negative percent stands for that level while charging.
QList<Item> items(std::initializer_list<int> percents) {
    // An item's id is its position, so expected results can be read as indexes. The input -15
    // becomes level 15 with charging set. Each item is dated to the fixed moment, so age plays no
    // part.
    QList<Item> list;
    for (const int percent : percents) {
        const QString id = QString::number(list.size());
        list.append(Item{id, id, "iphone", std::abs(percent), percent < 0, kNow});
    }
    return list;
}

QStringList itemIds(const QList<Item>& list) {
    QStringList ids;
    for (const Item& item : list) ids << item.id;
    return ids;
}

// Four places exist. Urgent items claim theirs first, the front of the list fills what remains,
// and the result goes back to list order. With 60, 60, 60, 60, 9 the last item takes one place and
// ids 0, 1 and 2 take the other three.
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
        EXPECT_EQ(itemIds(DevicesOverviewCard::visibleItems(c.items)), c.visible) << c.name;
    }
}

// The badge counts what lies beyond the four visible cells, so six items give +2. Fillers are
// three minus the count and stop at zero.
TEST(DevicesOverviewCard, BadgeFromFiveItemsAndFillersUpToThreeColumns) {
    const struct {
        qsizetype count;
        std::optional<QString> badge;
        qsizetype fillers;
        const char* hint;
    } cases[] = {
        {0, std::nullopt, 3, ""}, {1, std::nullopt, 2, ""}, {2, std::nullopt, 1, ""},
        {3, std::nullopt, 0, ""}, {4, std::nullopt, 0, ""}, {5, "+1", 0, "+1"},
        {6, "+2", 0, "+2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DevicesOverviewCard::badgeText(c.count), c.badge) << c.count;
        EXPECT_EQ(DevicesOverviewCard::fillerCount(c.count), c.fillers) << c.count;
        EXPECT_EQ(DevicesOverviewCard::accessibilityHint(c.count), c.hint) << c.count;
    }
}

TEST(DevicesOverviewCard, CellsTurnSecondaryAndNameTheirAgeFromTwoMinutes) {
    Localization::setLanguage("en");
    // At 119 seconds the item is one second short of the limit. The tags in the name show that it
    // is passed on character for character.
    Item phone{"p", "<b>Phone</b>", "iphone", 15, true, kNow.addingSeconds(-119)};
    EXPECT_EQ(DevicesOverviewCard::cellTone(phone, kNow), DevicesView::LevelTone::amber)
        << "charging does not colour the figure";
    EXPECT_EQ(DevicesOverviewCard::cellToolTip(phone, kNow), "<b>Phone</b>");
    phone.seen = kNow.addingSeconds(-120);
    EXPECT_EQ(DevicesOverviewCard::cellTone(phone, kNow), DevicesView::LevelTone::secondary);
    EXPECT_EQ(DevicesOverviewCard::cellToolTip(phone, kNow),
              QString::fromUtf8("<b>Phone</b> · Updated 2m ago"));
    // The accessible name takes no time argument, so it carries no age even for this old reading.
    EXPECT_EQ(DevicesOverviewCard::cellAccessibleName(phone), "<b>Phone</b>, 15%");
    Localization::setLanguage(QString());
}

}  // namespace

namespace {

TEST(DevicesOverviewCard, AnAccessoryThatReportsOnlyALevelShowsItApproximately) {
    Localization::setLanguage("en");
    BTDevice levelOnly{"hid-mouse",       "Wireless Mouse", BTDevice::Kind::mouse, 55,
                       std::nullopt,      std::nullopt,     std::nullopt,          true,
                       BTDevice::Bus::usb};
    BTDevice unknown = levelOnly;
    unknown.id = "hid-keys";
    unknown.name = "Keys";
    unknown.battery.reset();  // "Unknown": listed in the tab, no figure for a cell
    const QList<Item> cells = DevicesOverviewCard::items({}, {levelOnly, unknown}, kNow, kNow);
    // The size is asserted because the next lines index the first cell.
    ASSERT_EQ(cells.size(), 1);
    EXPECT_TRUE(cells[0].approximate);
    EXPECT_EQ(DevicesOverviewCard::cellText(cells[0]), QString::fromUtf8("≈55%"));
    EXPECT_EQ(DevicesOverviewCard::cellAccessibleName(cells[0]), QString::fromUtf8("Wireless Mouse, ≈55%"));
    EXPECT_EQ(DevicesOverviewCard::cellText(items({55}).first()), "55%");
    Localization::setLanguage(QString());
}

}  // namespace
