#include "settings/alert_settings.h"
#include "test_support.h"
#include "windows/settings_rules.h"

#include <gtest/gtest.h>

#include <QUrlQuery>
#include <QUuid>

using Metric = MenuBarSettings::Metric;
using namespace SettingsRules;

TEST(SettingsRules, MetricsHintPutsSmartFirstThenTwoChosen) {
    struct Case {
        const char* name;
        bool smart;
        qsizetype chosen;
        QString hint;
    };
    const Case cases[] = {
        {"none", false, 0, "choose up to 2"},
        {"one", false, 1, "choose up to 2"},
        {"two", false, 2, QString::fromUtf8("2 selected — tap one to swap")},
        {"smart with none", true, 0, "Smart mode is overriding these"},
        {"smart with two", true, 2, "Smart mode is overriding these"},
    };
    for (const Case& c : cases) EXPECT_EQ(metricsHint(c.smart, c.chosen), c.hint) << c.name;
}

TEST(SettingsRules, TilesLockOnlyWhenTwoOthersAreShown) {
    struct Case {
        const char* name;
        QList<Metric> chosen;
        Metric metric;
        TileState state;
    };
    const Case cases[] = {
        {"nothing chosen", {}, Metric::Power, {false, false}},
        {"one chosen, other tile", {Metric::Percentage}, Metric::Power, {false, false}},
        {"one chosen, its tile", {Metric::Percentage}, Metric::Percentage, {true, false}},
        {"two chosen, a third", {Metric::Percentage, Metric::Time}, Metric::Health, {false, true}},
        {"two chosen, one of them", {Metric::Percentage, Metric::Time}, Metric::Time, {true, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(tileState(c.chosen, c.metric), c.state) << c.name;
}

TEST(SettingsRules, HotAndFloorLabels) {
    const ScopedLocale english(kEnglish);
    EXPECT_EQ(hotLabel(45, false), QString::fromUtf8("45.0\u00a0°C"));
    EXPECT_EQ(hotLabel(40, true), QString::fromUtf8("104.0\u00a0°F"));
    EXPECT_EQ(hotLabel(55, true), QString::fromUtf8("131.0\u00a0°F"));
    EXPECT_EQ(hotLabel(45, true), QString::fromUtf8("113.0\u00a0°F"));
    // Stored outside the slider's range: shown as stored.
    EXPECT_EQ(hotLabel(70, false), QString::fromUtf8("70.0\u00a0°C"));
    EXPECT_EQ(floorLabel(15), "15%");
    EXPECT_EQ(floorLabel(60), "60%");
}

TEST(SettingsRules, SlidersSitAtTheNearestEndAndStoreOnTheirSteps) {
    EXPECT_EQ(sliderPosition(60, kFloorLower, kFloorUpper), 50);
    EXPECT_EQ(sliderPosition(2, kFloorLower, kFloorUpper), 5);
    EXPECT_EQ(sliderPosition(70, kHotLower, kHotUpper), 55);
    EXPECT_EQ(sliderPosition(45, kHotLower, kHotUpper), 45);
    QList<qint64> floors;
    for (int position = 0; position <= 60; ++position) {
        const qint64 value = sliderValue(position, kFloorLower, kFloorUpper, kFloorStep);
        if (!floors.contains(value)) floors.append(value);
    }
    EXPECT_EQ(floors, (QList<qint64>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50}));
    EXPECT_EQ(sliderValue(47.4, kHotLower, kHotUpper, kHotStep), 47);
}

TEST(SettingsRules, VersionTextMarksMissingParts) {
    EXPECT_EQ(versionText(QString("1.2"), QString("45")), "v1.2 (45)");
    EXPECT_EQ(versionText(QString("1.2"), std::nullopt), "v1.2 (?)");
    EXPECT_EQ(versionText(std::nullopt, QString("")), "v? (?)");
}

TEST(SettingsRules, SupportMailEncodesEveryQueryValueWhole) {
    const QUrl url = supportMailUrl("help@example.org", "1.2", "45", "Debian 12 + KDE & co #3");
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              "mailto:help@example.org?subject=Brightwell%20Support&body=%0A%0A%E2%80%94%E2%80%94%E2%80%94%0A"
              "Brightwell%201.2%20%2845%29%0ADebian%2012%20%2B%20KDE%20%26%20co%20%233");
    // What the mail program reads back.
    const QString body = QUrlQuery(url).queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_EQ(body, QString::fromUtf8("\n\n———\nBrightwell 1.2 (45)\nDebian 12 + KDE & co #3"));
    EXPECT_TRUE(supportMailUrl("", "1", "2", "x").isEmpty());
}

TEST(SettingsRules, ReplayOnSwitchingOnOrOnAnyOtherChangeWhileOn) {
    const ChargeAnimationValues on{true, 2, 1, 0, true, ChargeAnimationStyle::singularity, 3};
    ChargeAnimationValues off = on;
    off.glow = false;
    struct Case {
        const char* name;
        std::function<void(ChargeAnimationValues&)> change;
    };
    const Case cases[] = {
        {"laps", [](auto& v) { v.laps = 3; }},
        {"speed", [](auto& v) { v.speed = 2; }},
        {"color", [](auto& v) { v.color = 4; }},
        {"backdrop", [](auto& v) { v.backdrop = !v.backdrop; }},
        {"style", [](auto& v) { v.style = ChargeAnimationStyle::comet; }},
        {"singularity color", [](auto& v) { v.singularityColor = 1; }},
    };
    for (const Case& c : cases) {
        ChargeAnimationValues whileOn = on;
        c.change(whileOn);
        EXPECT_TRUE(replays(on, whileOn)) << c.name << " while on";
        ChargeAnimationValues whileOff = off;
        c.change(whileOff);
        EXPECT_FALSE(replays(off, whileOff)) << c.name << " while off";
    }
    EXPECT_TRUE(replays(off, on)) << "switching on";
    EXPECT_FALSE(replays(on, off)) << "switching off";
    EXPECT_FALSE(replays(on, on)) << "nothing changed";
}

TEST(SettingsRules, RelaunchKeepsThePathOutOfTheScript) {
    const QString path = "/opt/my \"app\"/$(touch pwned)/`id`";
    const QStringList arguments = relaunchArguments(path, 4242);
    ASSERT_EQ(arguments.size(), 5);
    EXPECT_EQ(arguments[0], "-c");
    EXPECT_FALSE(arguments[1].contains("pwned"));
    EXPECT_EQ(arguments[2], "sh");
    EXPECT_EQ(arguments[3], path);
    EXPECT_EQ(arguments[4], "4242");
}
