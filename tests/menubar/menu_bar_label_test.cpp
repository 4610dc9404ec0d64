/*
 * Checks what the menu bar label says and how large it is for a given battery snapshot, settings
 * and thresholds. Most tests put a snapshot into the label of a LabelFixture and compare its text,
 * tint, description or size; the smart segments and the system symbol are static functions and
 * need no fixture. Many rows sit right on or beside a limit, so they fix which side the limit
 * itself belongs to. Language is shared state outside the fixture, and the test that changes it
 * must put it back.
 */
#include "menubar/menu_bar_label.h"

#include "platform/localization.h"
#include "test_support.h"
#include "ui/system_colors.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Metric = MenuBarSettings::Metric;
using IconStyle = MenuBarSettings::IconStyle;

// A label over settings of its own scratch suite.
class LabelFixture {
public:
    // store_ is declared before settings_, so it exists when the settings are built on it. The
    // random suite name keeps values written by one fixture out of the next. The label gets a
    // plain pointer, which stays valid because settings_ lives on the heap for the fixture's
    // lifetime.
    LabelFixture()
        : store_(Defaults::suite("test.label." + QUuid::createUuid().toString(QUuid::WithoutBraces))),
          settings_(std::make_unique<MenuBarSettings>(store_)) {
        label.settings = settings_.get();
    }
    // The body runs before the members are destroyed, so the store is still usable when its domain
    // is removed.
    ~LabelFixture() { store_.removePersistentDomain(); }
    MenuBarSettings& settings() { return *settings_; }

    MenuBarLabel label;

private:
    Defaults store_;
    std::unique_ptr<MenuBarSettings> settings_;
};

// A plain reading on battery: 30 °C is below the warm limit, and with no times or power set, a
// test sees just the figures it adds.
BatterySnapshot reading(qint64 percent) {
    BatterySnapshot snapshot;
    snapshot.percent = percent;
    snapshot.temperatureC = 30.0;
    return snapshot;
}

TEST(MenuBarLabelTest, TextByStyleAndMetrics) {
    struct Case {
        const char* name;
        IconStyle style;
        QList<Metric> metrics;
        std::optional<BatterySnapshot> snapshot;
        QString text;
    };
    BatterySnapshot timed = reading(64);
    timed.timeToEmptyMinutes = 83;
    // 83 minutes become 1h23m, and metrics appear in the order given, joined by a dot. Inside
    // drops the percentage because the glyph already carries the number, which can leave the text
    // empty. With no icon and no time known nothing would be visible, so the percentage steps in;
    // a dot is visible by itself and may stay without text.
    const Case cases[] = {
        {"no snapshot", IconStyle::Gauge, {Metric::Percentage}, std::nullopt, QString::fromUtf8("—")},
        {"inside drops the percentage",
         IconStyle::Inside,
         {Metric::Percentage, Metric::Time},
         timed,
         "1h23m"},
        {"inside with the percentage alone", IconStyle::Inside, {Metric::Percentage}, timed, ""},
        {"gauge shows the percentage", IconStyle::Gauge, {Metric::Percentage}, timed, "64%"},
        {"two metrics joined",
         IconStyle::Gauge,
         {Metric::Time, Metric::Percentage},
         timed,
         QString::fromUtf8("1h23m · 64%")},
        {"none falls back to the percentage", IconStyle::None, {Metric::Time}, reading(64), "64%"},
        {"dot without metrics stays empty", IconStyle::Dot, {}, reading(64), ""},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so style and metrics never carry over from the row before.
        LabelFixture fixture;
        fixture.settings().setIconStyle(c.style);
        fixture.settings().setMetrics(c.metrics);
        fixture.label.snapshot = c.snapshot;
        EXPECT_EQ(fixture.label.text(), c.text) << c.name;
    }
}

TEST(MenuBarLabelTest, SmartSegmentsFirstMatchingRuleWins) {
    const std::optional<DynamicColor> none;
    const std::optional<DynamicColor> red = SystemColors::red;
    const std::optional<DynamicColor> orange = SystemColors::orange;
    const std::optional<DynamicColor> green = SystemColors::green;
    struct Case {
        const char* name;
        // Applied to a fresh reading(12), so a row lists just what differs from 12 % on battery at
        // 30 °C.
        std::function<void(BatterySnapshot&)> change;
        qint64 lowThreshold;
        bool lowColor;
        QStringList texts;
        std::optional<DynamicColor> tint;
    };
    // Each row is meant to trigger one rule: a threshold of 10 keeps 12 % from being low, 12 and
    // 25 make it low. The colour switch affects the low rule alone, as the hot row stays red with
    // it off. When no rule has a figure to show, the text falls back to the percentage.
    const Case cases[] = {
        {"above the threshold shows the time",
         [](BatterySnapshot& s) { s.timeToEmptyMinutes = 95; },
         10,
         true,
         {"1h35m"},
         none},
        {"low in red", [](BatterySnapshot&) {}, 25, true, {"12%"}, red},
        {"exactly at the low threshold is low", [](BatterySnapshot&) {}, 12, true, {"12%"}, red},
        {"low without colour", [](BatterySnapshot&) {}, 25, false, {"12%"}, none},
        {"plugged in is never low",
         [](BatterySnapshot& s) {
             s.isPluggedIn = true;
             // At 12 % with a threshold of 25 this would be low on battery; being plugged in lets
             // the time through, without a tint.
             s.timeToEmptyMinutes = 30;
         },
         25,
         true,
         {"30m"},
         none},
        {"warm in orange",
         [](BatterySnapshot& s) { s.temperatureC = 41.0; },
         10,
         true,
         {QString::fromUtf8("41.0°")},
         orange},
        {"warm from exactly 40 degrees",
         [](BatterySnapshot& s) { s.temperatureC = 40.0; },
         10,
         true,
         {QString::fromUtf8("40.0°")},
         orange},
        {"not warm just below 40 degrees", [](BatterySnapshot& s) { s.temperatureC = 39.9; }, 10, true, {"12%"}, none},
        {"hot from exactly the heat threshold",
         [](BatterySnapshot& s) { s.temperatureC = 45.0; },
         10,
         true,
         {QString::fromUtf8("45.0°")},
         red},
        {"hot in red with low colour off",
         [](BatterySnapshot& s) { s.temperatureC = 46.0; },
         10,
         false,
         {QString::fromUtf8("46.0°")},
         red},
        {"charging watts and time",
         [](BatterySnapshot& s) {
             s.isCharging = true;
             s.isPluggedIn = true;
             // Watts are rounded to whole numbers, so 28.6 reads 29W, and the time shown is the
             // time to full.
             s.livePowerW = 28.6;
             s.timeToFullMinutes = 83;
         },
         10,
         true,
         {"29W", "1h23m"},
         green},
        {"charging trickle still shows watts",
         [](BatterySnapshot& s) {
             s.isCharging = true;
             s.isPluggedIn = true;
             // 0.3 rounds to 0W and is still shown: a small figure is not a missing one. The next
             // row has no figure and falls back to 12%.
             s.livePowerW = 0.3;
         },
         10,
         true,
         {"0W"},
         green},
        {"charging without figures",
         [](BatterySnapshot& s) {
             s.isCharging = true;
             s.isPluggedIn = true;
         },
         10,
         true,
         {"12%"},
         green},
        {"no time left shows the percent",
         [](BatterySnapshot& s) { s.timeToEmptyMinutes = 0; },
         10,
         true,
         {"12%"},
         none},
    };
    // The expected temperatures use a decimal point, which a German locale would write as a comma.
    const ScopedLocale english(kEnglish);
    for (const Case& c : cases) {
        BatterySnapshot snapshot = reading(12);
        c.change(snapshot);
        // 45.0 is the heat threshold for all rows. Warm starts at 40.0, so 41.0 is orange, while
        // 45.0 itself is already red.
        const auto smart = MenuBarLabel::smartSegments(snapshot, c.lowThreshold, c.lowColor, 45.0);
        QStringList texts;
        for (const MenuBarSegment& segment : smart.segments) texts.append(segment.text);
        EXPECT_EQ(texts, c.texts) << c.name;
        EXPECT_EQ(smart.tint, c.tint) << c.name;
    }
}

TEST(MenuBarLabelTest, TintOutsideSmartModeIsRedOnlyWhenLowOnBattery) {
    LabelFixture fixture;
    fixture.label.lowThreshold = 20;
    EXPECT_EQ(fixture.label.tint(), std::nullopt) << "no snapshot";
    // The threshold is inclusive: 20 at a threshold of 20 is low, 21 further down is not.
    fixture.label.snapshot = reading(20);
    EXPECT_EQ(fixture.label.tint(), std::optional<DynamicColor>(SystemColors::red));
    fixture.label.snapshot->isPluggedIn = true;
    EXPECT_EQ(fixture.label.tint(), std::nullopt);
    // A new snapshot also clears the plugged-in flag set above, so the missing tint here comes
    // from the level alone.
    fixture.label.snapshot = reading(21);
    EXPECT_EQ(fixture.label.tint(), std::nullopt);
    fixture.label.snapshot = reading(5);
    // 5 % on battery would be red; the setting alone takes the tint away.
    fixture.settings().setLowColor(false);
    EXPECT_EQ(fixture.label.tint(), std::nullopt);
}

TEST(MenuBarLabelTest, SystemSymbolByLevel) {
    // Levels go to the nearest quarter: 87 / 25 = 3.48 gives 75 and 88 / 25 = 3.52 gives 100. The
    // pairs 62 and 63, 37 and 38, 12 and 13 mark the other steps, and a negative level counts as
    // empty.
    const std::pair<qint64, const char*> cases[] = {
        {100, "battery.100"}, {88, "battery.100"}, {87, "battery.75"}, {63, "battery.75"}, {62, "battery.50"},
        {38, "battery.50"},   {37, "battery.25"},  {13, "battery.25"}, {12, "battery.0"},  {-3, "battery.0"}};
    for (const auto& [percent, symbol] : cases) {
        EXPECT_EQ(MenuBarLabel::systemSymbol(reading(percent)), symbol) << percent;
    }
    // Without a reading the half-full symbol is used, not the empty one.
    EXPECT_EQ(MenuBarLabel::systemSymbol(std::nullopt), "battery.50");
    BatterySnapshot charging = reading(5);
    charging.isCharging = true;
    // Charging overrides the level, so even 5 % gets the full symbol with the bolt.
    EXPECT_EQ(MenuBarLabel::systemSymbol(charging), "battery.100.bolt");
}

TEST(MenuBarLabelTest, KeepAwakeWithEmptyTextShowsTheMugAlone) {
    LabelFixture fixture;
    fixture.settings().setIconStyle(IconStyle::Inside);
    fixture.label.snapshot = reading(50);
    const QSizeF glyphOnly = fixture.label.idealSize();
    // 30 pt is the width of the inside glyph alone, which shows that empty text adds neither width
    // nor spacing.
    EXPECT_EQ(glyphOnly.width(), 30.0);
    fixture.label.keepAwakeActive = true;
    const QSizeF withMug = fixture.label.idealSize();
    // The mug must add more than the bare spacing, yet less than 20 pt in all, which leaves no
    // room for text.
    EXPECT_GT(withMug.width(), glyphOnly.width() + MenuBarLabel::kItemSpacing);
    EXPECT_LT(withMug.width(), glyphOnly.width() + 20) << "no text after the mug";
}

// What a host that draws the text itself gets, and what screen readers say: charging marked in
// plain text (the label's bolt and green cannot go there), held and on battery without the mark,
// and the description in the chosen language.
TEST(MenuBarLabelTest, PlainTextAndDescriptionTellChargingHeldAndOnBattery) {
    struct Case {
        const char* name;
        std::optional<BatterySnapshot> snapshot;
        QString plainText;
        QString description;
        QString german;
    };
    BatterySnapshot charging = reading(92);
    // Charging implies plugged in here; held means plugged in without charging, and that
    // difference decides both the arrow and the wording.
    charging.isCharging = charging.isPluggedIn = true;
    BatterySnapshot held = reading(92);
    held.isPluggedIn = true;
    const Case cases[] = {
        {"charging", charging, QString::fromUtf8("\u219192%"), "Battery 92%, charging", "Batterie 92 %, lädt"},
        {"held", held, "92%", "Battery 92%, plugged in", "Batterie 92 %, angeschlossen"},
        {"on battery", reading(92), "92%", "Battery 92%", "Batterie 92 %"},
        {"no reading", std::nullopt, QString::fromUtf8("—"), "Battery", "Batterie"},
    };
    LabelFixture fixture;
    fixture.settings().setMetrics({Metric::Percentage});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.label.snapshot = c.snapshot;
        EXPECT_EQ(fixture.label.plainText(), c.plainText);
        EXPECT_EQ(fixture.label.accessibleDescription(), c.description);
        Localization::setLanguage("de");
        // The same label is asked again without being rebuilt, so the description has to follow
        // the language at the time of the call.
        EXPECT_EQ(fixture.label.accessibleDescription(), c.german);
        // Put back before the next row, whose first description is expected in English. The checks
        // above are EXPECT, not ASSERT, so this line is reached after a mismatch too.
        Localization::setLanguage(QString());
    }
}

TEST(MenuBarLabelTest, RendersAtTheAskedScale) {
    LabelFixture fixture;
    fixture.label.snapshot = reading(73);
    const QSizeF points = fixture.label.idealSize();
    const QImage image = fixture.label.render(2.0);
    ASSERT_FALSE(image.isNull());
    // The ideal size is in points and the image in pixels, so each side doubles at scale 2. The
    // cast truncates, so a leftover fraction of a pixel is dropped, not rounded up.
    EXPECT_EQ(image.width(), static_cast<int>(points.width() * 2));
    EXPECT_EQ(image.height(), static_cast<int>(points.height() * 2));
}

}  // namespace
