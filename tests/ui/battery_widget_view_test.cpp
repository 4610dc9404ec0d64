/*
 * Holds the battery widget's text, colour and row rules to exact values, and its painted look to
 * an approved picture. Two small builders make snapshots by hand, and every age is measured back
 * from one fixed instant, so no result depends on the clock. The static rules of the view are
 * checked first, one table of cases at a time; the accessible description then shows them joined
 * into one sentence. The level bar is checked twice, by its computed fill width and by pixels of a
 * rendered bar. The last test paints a sheet of cards and compares it as a whole.
 */
#include "ui/battery_widget_view.h"

#include "approved_image.h"
#include "ui/level_bar.h"
#include "ui/palette.h"
#include "ui/system_colors.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Mac = WidgetSnapshot::Mac;
using Device = WidgetSnapshot::Device;

// Both the snapshot time and the current time given to the view. Ages come out as exactly the
// offsets the tests choose, whenever they run.
const Date kNow{800000000.25};

// The name is built from the id, so "p" gives the "Device p" that the description test expects. A
// larger secondsAgo puts the last sighting further before kNow.
Device deviceSeen(const QString& id, qint64 percent, bool charging, double secondsAgo) {
    return {id, "Device " + id, "iPhone", "iphone.gen3", percent, charging, kNow.addingSeconds(-secondsAgo)};
}

// An empty mac makes a snapshot that exists but has no Mac in it, which is a different case from
// having no snapshot at all; the tests cover both.
WidgetSnapshot snapshotWith(std::optional<Mac> mac, QList<Device> devices) {
    return {kNow, mac, std::move(devices)};
}

TEST(BatteryWidgetViewTest, DurationAndAgoTexts) {
    // Below an hour only minutes appear, and a whole number of hours drops its minutes. 252 is 4 *
    // 60 + 12, hence "4h 12m".
    const std::pair<qint64, const char*> durations[] = {
        {0, "0m"}, {45, "45m"}, {59, "59m"}, {60, "1h"}, {120, "2h"}, {61, "1h 1m"}, {252, "4h 12m"}};
    for (const auto& [minutes, text] : durations)
        EXPECT_EQ(BatteryWidgetView::durationText(minutes), text) << minutes;
    // An age of 0 minutes is raised to 1, so the text never reads "0m ago". From there on it is
    // the duration text with "ago" behind it.
    const std::pair<qint64, const char*> agos[] = {
        {0, "1m ago"}, {1, "1m ago"}, {2, "2m ago"}, {90, "1h 30m ago"}};
    for (const auto& [minutes, text] : agos) EXPECT_EQ(BatteryWidgetView::agoText(minutes), text) << minutes;
}

TEST(BatteryWidgetViewTest, StatusLineByPowerState) {
    struct Case {
        const char* name;
        Mac mac;
        const char* expected;
    };
    // Mac is filled by position: percent, charging, on power, minutes left, minutes to full,
    // health percent. The cases with both estimates set show which one is read: charging uses the
    // 60 to full and ignores the 200 left, while on power without charging uses neither. A missing
    // estimate falls back to the plain state.
    const Case cases[] = {
        {"charging without estimate", {50, true, true, std::nullopt, std::nullopt, 96}, "Charging"},
        {"charging with estimate", {50, true, true, 200, 60, 96}, "1h to full"},
        {"plugged, not charging", {80, false, true, 200, 60, 96}, "On power"},
        {"on battery with estimate", {76, false, false, 252, std::nullopt, 96}, "4h 12m left"},
        {"on battery without estimate", {76, false, false, std::nullopt, std::nullopt, 96}, "On battery"},
    };
    for (const Case& c : cases) EXPECT_EQ(BatteryWidgetView::statusText(c.mac), c.expected) << c.name;
}

TEST(BatteryWidgetViewTest, HealthLineOnlyFromTheSnapshotsOwnFigure) {
    // The other two Macs are copies of this one with only the health changed, so a different
    // result can come from nothing else.
    const Mac withHealth{76, false, false, 252, std::nullopt, 96};
    Mac withoutHealth = withHealth;
    withoutHealth.healthPercent.reset();
    Mac unknownHealth = withHealth;
    // A stored 0 counts as unknown and gives no line, the same as an absent value; without this
    // the widget would say "Health 0%".
    unknownHealth.healthPercent = 0;
    EXPECT_EQ(BatteryWidgetView::healthText(snapshotWith(withHealth, {})), "Health 96%");
    EXPECT_EQ(BatteryWidgetView::healthText(snapshotWith(withoutHealth, {})), std::nullopt);
    EXPECT_EQ(BatteryWidgetView::healthText(snapshotWith(unknownHealth, {})), std::nullopt)
        << "0 is no figure";
    // Here the snapshot exists without a Mac, and in the next check there is no snapshot either.
    // Both must give no text without reading a health value.
    EXPECT_EQ(BatteryWidgetView::healthText(snapshotWith(std::nullopt, {})), std::nullopt);
    EXPECT_EQ(BatteryWidgetView::healthText(std::nullopt), std::nullopt);
}

TEST(BatteryWidgetViewTest, MacPercentAndBarColours) {
    struct Case {
        qint64 percent;
        bool charging;
        DynamicColor percentColor;
        DynamicColor barTint;
    };
    // The limits are inclusive: 10 is still red, 11 to 20 amber, and 21 is the first normal value.
    // Charging overrides them, so 5 percent on the charger is green. The two colours part only at
    // a normal level off the charger, where the number takes the label colour and the bar stays
    // green.
    const Case cases[] = {
        {20, false, Palette::warnAmber, Palette::warnAmber},
        {21, false, SystemColors::label, Palette::goodGreen},
        {11, false, Palette::warnAmber, Palette::warnAmber},
        {10, false, Palette::alertRed, Palette::alertRed},
        {5, true, Palette::goodGreen, Palette::goodGreen},
        {90, true, Palette::goodGreen, Palette::goodGreen},
    };
    for (const Case& c : cases) {
        // The charging flag is passed twice, since a charging Mac is also on power. The estimates
        // stay empty because the colours must not depend on them.
        const Mac mac{c.percent, c.charging, c.charging, std::nullopt, std::nullopt, 96};
        EXPECT_EQ(BatteryWidgetView::macPercentColor(mac), c.percentColor) << c.percent << " " << c.charging;
        EXPECT_EQ(BatteryWidgetView::levelBarTint(mac), c.barTint) << c.percent << " " << c.charging;
    }
}

TEST(BatteryWidgetViewTest, DeviceRowsAgeAndColour) {
    // 119 seconds is one second short of two minutes, the age at which a row starts to show its
    // age.
    const Device fresh = deviceSeen("a", 64, false, 119);
    EXPECT_EQ(BatteryWidgetView::ageLine(fresh, kNow), std::nullopt);
    EXPECT_FALSE(BatteryWidgetView::isStale(fresh, kNow));
    EXPECT_EQ(BatteryWidgetView::ageLine(deviceSeen("a", 64, false, 120), kNow), "2m ago");
    // Minutes are cut off, not rounded: 179.9 seconds is almost three minutes and still reads "2m
    // ago".
    EXPECT_EQ(BatteryWidgetView::ageLine(deviceSeen("a", 64, false, 179.9), kNow), "2m ago");
    // A reading turns stale at exactly 1800 seconds, which is 30 minutes; one second less is still
    // current.
    EXPECT_FALSE(BatteryWidgetView::isStale(deviceSeen("a", 64, false, 1799), kNow));
    const Device stale = deviceSeen("a", 64, true, 1800);
    EXPECT_TRUE(BatteryWidgetView::isStale(stale, kNow));
    EXPECT_EQ(BatteryWidgetView::ageLine(stale, kNow), "30m ago");

    struct Case {
        qint64 percent;
        bool charging;
        bool stale;
        DynamicColor expected;
    };
    // Staleness is decided first: a stale device is grey even at 5 percent and charging, as its
    // old reading says nothing about now. Otherwise charging gives green, and the limits of 10 and
    // 20 are those of the Mac.
    const Case cases[] = {
        {5, true, true, SystemColors::secondaryLabel}, {5, true, false, Palette::goodGreen},
        {10, false, false, Palette::alertRed},         {11, false, false, Palette::warnAmber},
        {20, false, false, Palette::warnAmber},        {21, false, false, SystemColors::label},
    };
    for (const Case& c : cases) {
        // The device is always seen 0 seconds ago, so the grey comes from the stale flag passed in
        // and not from an age worked out inside. Callers have to find out staleness themselves and
        // pass it along.
        EXPECT_EQ(BatteryWidgetView::devicePercentColor(deviceSeen("a", c.percent, c.charging, 0), c.stale),
                  c.expected)
            << c.percent << " " << c.charging << " " << c.stale;
    }
}

TEST(BatteryWidgetViewTest, ShowsTheFirstThreeDevicesInTheFilesOrder) {
    QList<Device> five;
    // All five have the same level and age, so a sort by either could not explain which ones are
    // chosen; only their order in the list can.
    for (const char* id : {"1", "2", "3", "4", "5"}) five.append(deviceSeen(id, 50, false, 0));
    const QList<Device> shown = BatteryWidgetView::shownDevices(snapshotWith(std::nullopt, five));
    // An assertion and not an expectation, because the lines below index up to 2 and would read
    // past the end of a shorter list.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].id, "1");
    EXPECT_EQ(shown[2].id, "3");
    EXPECT_TRUE(BatteryWidgetView::shownDevices(std::nullopt).isEmpty());
}

TEST(BatteryWidgetViewTest, DescriptionSaysWhatTheWidgetShows) {
    const Mac mac{76, false, false, 252, std::nullopt, 96};
    // 600 seconds is old enough for an age, "10m ago", but well short of the 1800 that make a
    // reading stale.
    const WidgetSnapshot snapshot = snapshotWith(mac, {deviceSeen("p", 64, false, 600)});
    BatteryWidgetView medium({snapshot, mac, kNow, WidgetFamily::Medium});
    EXPECT_EQ(medium.accessibleDescription(), "Laptop, 76%, 4h 12m left, Health 96%. Device p, 64%, 10m ago");
    // The same snapshot and Mac as above, with only the family changed, so the missing device
    // sentence is due to the size alone.
    BatteryWidgetView small({snapshot, mac, kNow, WidgetFamily::Small});
    EXPECT_EQ(small.accessibleDescription(), "Laptop, 76%, 4h 12m left, Health 96%")
        << "the small widget has no devices";
    // Without a snapshot the hint to open the app takes the place of all figures, and it is also
    // what assistive tools read out.
    BatteryWidgetView empty({std::nullopt, std::nullopt, kNow, WidgetFamily::Medium});
    EXPECT_EQ(empty.accessibleDescription(), "Open Brightwell once to fill this widget.");
}

TEST(LevelBarTest, AnEmptyBarIsADotAndAnOverfullOneIsFull) {
    // The arguments are percent, full width and bar height. The fill is never narrower than the
    // bar is high, so 3 percent of 100, which would be 3, becomes 6, as do 0 and negative levels.
    // At the other end 150 percent is cut to the full width of 100.
    EXPECT_DOUBLE_EQ(LevelBar::fillWidth(0, 100, 6), 6);
    EXPECT_DOUBLE_EQ(LevelBar::fillWidth(-5, 100, 6), 6);
    EXPECT_DOUBLE_EQ(LevelBar::fillWidth(3, 100, 6), 6);
    EXPECT_DOUBLE_EQ(LevelBar::fillWidth(64, 100, 6), 64);
    EXPECT_DOUBLE_EQ(LevelBar::fillWidth(150, 100, 6), 100);

    // Four image pixels for each unit make the bar 400 by 24 pixels, enough to sample points well
    // away from the blended edge pixels.
    constexpr double kScale = 4;
    const auto render = [&](qint64 percent) {
        QImage image(QSize(100 * kScale, 6 * kScale), QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, the painter works in units, so the bar is painted as 100 by 6 while
        // the pixels below are read at positions multiplied by kScale.
        image.setDevicePixelRatio(kScale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        LevelBar{percent, Palette::alertRed}.paint(painter, QRectF(0, 0, 100, 6), Appearance::Dark);
        // Painting has to end before the image is handed out, so that no active painter still
        // refers to it.
        painter.end();
        return image;
    };
    // Compares with the dark value because the bar is painted with the dark look. The match is
    // exact, so a pixel blended with the track does not count as tint.
    const auto isTint = [](const QColor& color) { return color.rgba() == Palette::alertRed.dark.rgba(); };
    // The middle row: 3 units down a bar 6 high, which is pixel row 12 of 24.
    const int middle = 3 * kScale;
    const QImage empty = render(0);
    // At 0 percent the fill is the 6 unit minimum, so its centre lies 3 units in, and 8 units is 2
    // past its end.
    EXPECT_TRUE(isTint(empty.pixelColor(3 * kScale, middle))) << "the dot's centre";
    EXPECT_FALSE(isTint(empty.pixelColor(8 * kScale, middle))) << "past the dot: the track";
    const QImage full = render(150);
    EXPECT_TRUE(isTint(full.pixelColor(50 * kScale, middle)));
    EXPECT_TRUE(isTint(full.pixelColor(96 * kScale, middle))) << "to the end";
}

// The views of the widget over a plain card, small beside medium, light over dark, and their
// special states: a low Mac with stale and aged devices, a charging one, no Mac and no snapshot.
TEST(BatteryWidgetViewTest, Pictures) {
    const Mac base{76, false, false, 252, std::nullopt, 96};
    const QList<Device> devices = {
        {"p", "iPhone", "iPhone", "iphone.gen3", 64, false, kNow},
        {"w", "Apple Watch", "watch", "applewatch.watchface", 58, true, kNow},
        {"a", "AirPods Pro", "airPods", "airpods.pro", 81, false, kNow},
    };
    // 14 percent falls in the amber band, and the 38 minutes left fit into a text without hours.
    const Mac low{14, false, false, 38, std::nullopt, 96};
    // One device for each special row: the first was seen 540 seconds ago and shows "9m ago", the
    // second is fresh and charging, and the third, 2460 seconds or 41 minutes old, is stale. Its 9
    // percent would be red if the reading were current.
    const QList<Device> lowDevices = {
        {"a", QString::fromUtf8("Halvard’s AirPods Pro"), "airPods", "airpods.pro", 18, false,
         kNow.addingSeconds(-540)},
        {"p", "iPhone", "iPhone", "iphone.gen3", 52, true, kNow},
        {"w", "Apple Watch", "watch", "applewatch.watchface", 9, false, kNow.addingSeconds(-2460)},
    };
    // Only the time to full is set, which gives the "47m to full" status.
    const Mac charging{63, true, true, std::nullopt, 47, 96};
    struct Card {
        std::optional<WidgetSnapshot> snapshot;
        WidgetFamily family;
        Appearance look;
    };
    // Each row is one small card followed by one medium card. The width of the sheet below is
    // worked out for just that pair, so a row with more cards would run off its right edge.
    const QList<QList<Card>> rows = {
        {{snapshotWith(base, devices), WidgetFamily::Small, Appearance::Light},
         {snapshotWith(base, devices), WidgetFamily::Medium, Appearance::Light}},
        {{snapshotWith(base, devices), WidgetFamily::Small, Appearance::Dark},
         {snapshotWith(base, devices), WidgetFamily::Medium, Appearance::Dark}},
        {{snapshotWith(low, lowDevices), WidgetFamily::Small, Appearance::Dark},
         {snapshotWith(low, lowDevices), WidgetFamily::Medium, Appearance::Light}},
        {{snapshotWith(charging, {}), WidgetFamily::Small, Appearance::Light},
         {snapshotWith(std::nullopt, devices), WidgetFamily::Medium, Appearance::Dark}},
        {{std::nullopt, WidgetFamily::Small, Appearance::Dark},
         {snapshotWith(charging, {}), WidgetFamily::Medium, Appearance::Light}},
    };
    constexpr double kScale = 2;
    constexpr double kGap = 10;
    constexpr double kPadding = 16;
    const QSizeF small(170, 170);
    const QSizeF medium(364, 170);
    // Two cards with a gap before, between and after them: 170 + 364 + 30 = 564 units wide. Five
    // rows give 5 * 180 + 10 = 910 units high. At kScale the image is 1128 by 1820 pixels.
    const QSizeF sheet(small.width() + medium.width() + 3 * kGap,
                       rows.size() * (small.height() + kGap) + kGap);
    QImage image((sheet * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(QColor(120, 110, 160));
    QPainter painter(&image);
    double y = kGap;
    for (const QList<Card>& row : rows) {
        double x = kGap;
        for (const Card& card : row) {
            const QSizeF size = card.family == WidgetFamily::Medium ? medium : small;
            const QRectF frame(QPointF(x, y), size);
            painter.fillRect(frame,
                             card.look == Appearance::Dark ? QColor(38, 38, 40) : QColor(246, 246, 246));
            // The Mac is taken from the snapshot only if there is one, as reading through an empty
            // optional is undefined. A missing Mac and a missing snapshot both pass on an empty
            // value, so the view tells them apart by the snapshot itself.
            BatteryWidgetView::Inputs inputs{card.snapshot, card.snapshot ? card.snapshot->mac : std::nullopt,
                                             kNow, card.family};
            // The view paints only the content. The card behind it is filled here, and the padding
            // leaves 138 by 138 units for a small card and 332 by 138 for a medium one.
            BatteryWidgetView::paint(painter, frame.adjusted(kPadding, kPadding, -kPadding, -kPadding),
                                     inputs, card.look);
            x += size.width() + kGap;
        }
        y += small.height() + kGap;
    }
    // The painter is finished before the image is compared, so that all drawing has reached its
    // pixels.
    painter.end();
    expectMatchesApproved(image, "ui/battery-widget");
}

}  // namespace
