/*
 * Checks how the menu bar settings read, write and announce their values, and how a battery
 * snapshot turns into the short texts of the menu bar. The tests on stored values each open a
 * store under a random name, fill it with raw values or assign through the settings object,
 * compare what the object and the store hold, and remove the store at the end. The others call
 * static functions with plain values and need no store. The stored keys are spelled out as
 * literals, so a key renamed in the settings alone makes these tests fail.
 */
#include "settings/menu_bar_settings.h"

#include "test_support.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

using Metric = MenuBarSettings::Metric;
using IconStyle = MenuBarSettings::IconStyle;

// Counts the signals a settings object sends before a change.
struct ChangeCounter {
    // The lambda holds a pointer to this counter and no context object ends the connection, so the
    // counter must stay at one address, uncopied, and live until the last change made to the
    // settings object.
    explicit ChangeCounter(MenuBarSettings& settings) {
        QObject::connect(&settings, &MenuBarSettings::willChange, [this] { ++count; });
    }
    int count = 0;
};

// The random part of the name keeps a test apart from earlier runs and from tests running beside
// it, so the store starts with no keys. Nothing here cleans up: whoever opens a suite has to call
// removePersistentDomain on it.
Defaults freshSuite() {
    return Defaults::suite("test.menubar." + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

TEST(MenuBarSettingsTest, FreshStoreGivesTheDefaults) {
    Defaults store = freshSuite();
    const MenuBarSettings settings(store);
    EXPECT_EQ(settings.iconStyle(), IconStyle::Gauge);
    EXPECT_EQ(settings.metrics(), QList<Metric>{Metric::Percentage});
    EXPECT_FALSE(settings.smart());
    EXPECT_TRUE(settings.lowColor());
    EXPECT_EQ(settings.tempUnit(), MenuBarSettings::TempUnit::Celsius);
    EXPECT_TRUE(settings.showWhatsNew());
    EXPECT_FALSE(settings.fastWatts());
    store.removePersistentDomain();
}

// Each row writes raw values before a settings object exists, so the result shows only how reading
// treats them. Texts must match exactly, a metric list that isn't all text is given up as a whole,
// and a boolean stored as another type gives way to the default.
TEST(MenuBarSettingsTest, StoredValuesFollowTheReadingRules) {
    struct Case {
        const char* name;
        std::function<void(Defaults&)> store;
        std::function<void(const MenuBarSettings&)> expect;
    };
    const Case cases[] = {
        {"style differing in case is gauge", [](Defaults& d) { d.setText("mbIconStyle", "Inside"); },
         [](const MenuBarSettings& s) { EXPECT_EQ(s.iconStyle(), IconStyle::Gauge); }},
        {"known style", [](Defaults& d) { d.setText("mbIconStyle", "dot"); },
         [](const MenuBarSettings& s) { EXPECT_EQ(s.iconStyle(), IconStyle::Dot); }},
        {"unknown metric texts are dropped",
         [](Defaults& d) {
             // Only the unknown text goes. Order and the repeated entry stay, so four stored texts
             // give three metrics.
             d.setTextList("mbMetrics", {"time", "speed", "power", "time"});
         },
         [](const MenuBarSettings& s) {
             // The parentheses around the list keep the commas inside its braces from splitting
             // the macro's arguments.
             EXPECT_EQ(s.metrics(), (QList<Metric>{Metric::Time, Metric::Power, Metric::Time}));
         }},
        {"empty list shows no metric", [](Defaults& d) { d.setTextList("mbMetrics", {}); },
         [](const MenuBarSettings& s) { EXPECT_TRUE(s.metrics().isEmpty()); }},
        {"list holding a number gives percentage",
         [](Defaults& d) {
             // One number spoils the whole list: the result is the default percentage, not the
             // time metric that could still be read.
             d.setList("mbMetrics", {QVariant(QString("time")), QVariant(qint64(3))});
         },
         [](const MenuBarSettings& s) { EXPECT_EQ(s.metrics(), QList<Metric>{Metric::Percentage}); }},
        {"metrics stored as text give percentage", [](Defaults& d) { d.setText("mbMetrics", "time"); },
         [](const MenuBarSettings& s) { EXPECT_EQ(s.metrics(), QList<Metric>{Metric::Percentage}); }},
        {"more than two stored metrics stay",
         [](Defaults& d) {
             // The limit of two applies when a metric is toggled on, not when the list is read.
             d.setTextList("mbMetrics", {"time", "power", "health"});
         },
         [](const MenuBarSettings& s) { EXPECT_EQ(s.metrics().size(), 3); }},
        {"fahrenheit only when exact", [](Defaults& d) { d.setText("tempUnit", "Fahrenheit"); },
         [](const MenuBarSettings& s) { EXPECT_EQ(s.tempUnit(), MenuBarSettings::TempUnit::Celsius); }},
        {"fahrenheit", [](Defaults& d) { d.setText("tempUnit", "fahrenheit"); },
         [](const MenuBarSettings& s) { EXPECT_EQ(s.tempUnit(), MenuBarSettings::TempUnit::Fahrenheit); }},
        {"booleans of another kind count as missing",
         [](Defaults& d) {
             // Converted, this text would turn low colour off and the integer below would turn
             // smart on. Getting true and false, the defaults, shows that neither was converted.
             d.setText("mbLowColor", "false");
             d.setInteger("mbSmart", 1);
             // These two are real booleans, each the opposite of its default, so a value that was
             // read can be told from a fallback.
             d.setBoolean("showWhatsNew", false);
             d.setBoolean("mbFastWatts", true);
         },
         [](const MenuBarSettings& s) {
             EXPECT_TRUE(s.lowColor());
             EXPECT_FALSE(s.smart());
             EXPECT_FALSE(s.showWhatsNew());
             EXPECT_TRUE(s.fastWatts());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each row, since a key left by one row would change what the next one
        // reads.
        Defaults store = freshSuite();
        c.store(store);
        c.expect(MenuBarSettings(store));
        store.removePersistentDomain();
    }
}

TEST(MenuBarSettingsTest, EveryAssignmentIsWrittenAtOnceAndReadBack) {
    Defaults store = freshSuite();
    MenuBarSettings settings(store);
    ChangeCounter before(settings);
    // All seven values set here differ from their defaults, so the object built further down can't
    // pass by falling back to defaults.
    settings.setIconStyle(IconStyle::Inside);
    settings.setSmart(true);
    settings.setLowColor(false);
    settings.setTempUnit(MenuBarSettings::TempUnit::Fahrenheit);
    settings.setShowWhatsNew(false);
    settings.setFastWatts(true);
    settings.setMetrics({Metric::Health, Metric::Time});
    // One signal for each setter call: seven calls, seven counts.
    EXPECT_EQ(before.count, 7);
    EXPECT_EQ(store.text("mbIconStyle"), QString("inside"));
    EXPECT_EQ(store.textList("mbMetrics"), (QStringList{"health", "time"}));
    EXPECT_EQ(store.boolean("mbLowColor"), false);

    // A second settings object on a suite opened by name has to get its values through the store,
    // not from the first object's memory.
    const MenuBarSettings reread(Defaults::suite(store.name()));
    EXPECT_EQ(reread.iconStyle(), IconStyle::Inside);
    EXPECT_EQ(reread.metrics(), (QList<Metric>{Metric::Health, Metric::Time}));
    EXPECT_TRUE(reread.smart());
    EXPECT_FALSE(reread.lowColor());
    EXPECT_EQ(reread.tempUnit(), MenuBarSettings::TempUnit::Fahrenheit);
    EXPECT_FALSE(reread.showWhatsNew());
    EXPECT_TRUE(reread.fastWatts());

    // An unchanged value is written all the same.
    store.remove("mbSmart");
    // Smart is already true in this object. The key removed just before comes back only if the
    // setter writes without first comparing old and new.
    settings.setSmart(true);
    EXPECT_EQ(store.boolean("mbSmart"), true);
    store.removePersistentDomain();
}

TEST(MenuBarSettingsTest, ToggleKeepsAtMostTwoMetrics) {
    Defaults store = freshSuite();
    MenuBarSettings settings(store);
    settings.setMetrics({Metric::Percentage, Metric::Time});
    // The object keeps its two metrics in memory, so the missing key doesn't alter what it shows,
    // but a write by the blocked toggle would bring the key back and be noticed.
    store.remove("mbMetrics");
    ChangeCounter before(settings);

    // Two metrics are shown already, so a third is refused; it doesn't push out an older one.
    settings.toggleMetric(Metric::Power);
    EXPECT_EQ(settings.metrics(), (QList<Metric>{Metric::Percentage, Metric::Time}));
    EXPECT_FALSE(store.contains("mbMetrics")) << "a blocked toggle writes nothing";
    EXPECT_EQ(before.count, 0);

    // A metric that is shown can be taken away even at the limit. That frees a place, and power
    // then goes in after percentage.
    settings.toggleMetric(Metric::Time);
    EXPECT_EQ(settings.metrics(), QList<Metric>{Metric::Percentage});
    settings.toggleMetric(Metric::Power);
    EXPECT_EQ(settings.metrics(), (QList<Metric>{Metric::Percentage, Metric::Power}));
    EXPECT_EQ(store.textList("mbMetrics"), (QStringList{"percentage", "power"}));
    store.removePersistentDomain();
}

TEST(MenuBarSettingsTest, FastWattsWantsPowerShown) {
    Defaults store = freshSuite();
    MenuBarSettings settings(store);
    // The switch alone isn't enough, because a fresh store shows percentage only. Toggling power
    // on meets the second condition, and turning the switch off ends the wish although power is
    // still shown.
    settings.setFastWatts(true);
    EXPECT_FALSE(settings.wantsFastWatts());
    settings.toggleMetric(Metric::Power);
    EXPECT_TRUE(settings.wantsFastWatts());
    settings.setFastWatts(false);
    EXPECT_FALSE(settings.wantsFastWatts());
    store.removePersistentDomain();
}

TEST(MenuBarSettingsTest, SegmentsPerMetric) {
    BatterySnapshot base;
    base.percent = 87;
    // Each row starts from a copy of this snapshot. The health row comes from these two figures:
    // 4500 of 5000 is 90%.
    base.designCapacitymAh = 5000;
    base.currentMaxCapacitymAh = 4500;
    struct Case {
        const char* name;
        Metric metric;
        std::function<void(BatterySnapshot&)> change;
        bool fahrenheit;
        // No value means that the metric puts nothing in the menu bar, which differs from a
        // segment with a text of zero.
        std::optional<MenuBarSegment> expected;
    };
    // Power counts by its size: 0.4 W is hidden, while -0.5 W reaches the half watt and rounds up
    // to 1W. The Fahrenheit row is 29.0 × 1.8 + 32 = 84.2.
    const Case cases[] = {
        {"percentage", Metric::Percentage, [](BatterySnapshot&) {}, false,
         MenuBarSegment{std::nullopt, "87%"}},
        {"time of 0 minutes", Metric::Time, [](BatterySnapshot& s) { s.timeToEmptyMinutes = 0; }, false,
         std::nullopt},
        {"time left", Metric::Time, [](BatterySnapshot& s) { s.timeToEmptyMinutes = 125; }, false,
         MenuBarSegment{std::nullopt, "2h5m"}},
        {"time to full while charging", Metric::Time,
         [](BatterySnapshot& s) {
             // Both times are set, so the expected 45m proves that charging picks the time to
             // full; the time to empty would read 5h.
             s.isCharging = true;
             s.timeToEmptyMinutes = 300;
             s.timeToFullMinutes = 45;
         },
         false, MenuBarSegment{std::nullopt, "45m"}},
        {"power from volts and amps", Metric::Power,
         [](BatterySnapshot& s) {
             // With no live power, volts times amps stands in: 12.0 × -1.05 = -12.6, which loses
             // its sign and rounds to 13W.
             s.voltageV = 12.0;
             s.amperageA = -1.05;
         },
         false, MenuBarSegment{std::nullopt, "13W"}},
        {"small power hidden", Metric::Power, [](BatterySnapshot& s) { s.livePowerW = 0.4; }, false,
         std::nullopt},
        {"half a watt shown", Metric::Power, [](BatterySnapshot& s) { s.livePowerW = -0.5; }, false,
         MenuBarSegment{std::nullopt, "1W"}},
        {"charging power has a bolt", Metric::Power,
         [](BatterySnapshot& s) {
             s.isCharging = true;
             s.livePowerW = 30.0;
         },
         false, MenuBarSegment{QString("bolt.fill"), "30W"}},
        {"no power without amps", Metric::Power, [](BatterySnapshot& s) { s.voltageV = 12.0; }, false,
         std::nullopt},
        {"temperature", Metric::Temperature, [](BatterySnapshot& s) { s.temperatureC = 31.5; }, false,
         MenuBarSegment{std::nullopt, QString::fromUtf8("31.5°")}},
        {"temperature in fahrenheit", Metric::Temperature, [](BatterySnapshot& s) { s.temperatureC = 29.0; },
         true, MenuBarSegment{std::nullopt, QString::fromUtf8("84.2°")}},
        {"no temperature", Metric::Temperature, [](BatterySnapshot&) {}, false, std::nullopt},
        {"health", Metric::Health, [](BatterySnapshot&) {}, false,
         MenuBarSegment{QString("heart.fill"), "90%"}},
    };
    // The temperatures are expected with a decimal point, so the locale is pinned for as long as
    // the loop runs.
    const ScopedLocale english(kEnglish);
    for (const Case& c : cases) {
        BatterySnapshot snapshot = base;
        c.change(snapshot);
        EXPECT_EQ(MenuBarSettings::segment(c.metric, snapshot, c.fahrenheit), c.expected) << c.name;
    }
}

// Minutes split at 60 and a part that is zero is left out: 60 gives 1h, 600 gives 10h, and 125 is
// 2 × 60 + 5, written 2h5m with no zero before the 5.
TEST(MenuBarSettingsTest, CompactDuration) {
    const std::pair<qint64, const char*> cases[] = {{1, "1m"},     {45, "45m"},    {60, "1h"},
                                                    {125, "2h5m"}, {135, "2h15m"}, {600, "10h"}};
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(MenuBarSettings::compactDuration(minutes), text) << minutes;
}

TEST(MenuBarSettingsTest, RawNamesRoundTripExactly) {
    // The values come from the settings' own lists, so a new style or metric is covered as soon as
    // it is listed there.
    for (IconStyle style : MenuBarSettings::allIconStyles()) {
        EXPECT_EQ(MenuBarSettings::iconStyleFromRaw(MenuBarSettings::rawValue(style)), style);
    }
    for (Metric metric : MenuBarSettings::allMetrics()) {
        EXPECT_EQ(MenuBarSettings::metricFromRaw(MenuBarSettings::rawValue(metric)), metric);
    }
    // Parsing is strict and reports a failure as no value. Choosing a default instead is left to
    // the getters, which turn an unknown style into the gauge.
    EXPECT_EQ(MenuBarSettings::iconStyleFromRaw("GAUGE"), std::nullopt);
    EXPECT_EQ(MenuBarSettings::metricFromRaw(""), std::nullopt);
    EXPECT_EQ(MenuBarSettings::tempUnitFromRaw("celsius"), MenuBarSettings::TempUnit::Celsius);
}

}  // namespace
