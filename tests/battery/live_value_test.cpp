/*
 * Checks when a live power reading is worth publishing to the views that show it. Two static rules
 * compare the held reading with an offered one, a fine rule for the panel and a coarse one for the
 * menu bar. A LiveValue is built with one of them, and update stores and signals only when that
 * rule reports a change.
 */
#include "battery/live_value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::optional<LiveReading> live(double watts, double volts = 12.0, bool fromSMC = false) {
    return LiveReading{watts, volts, fromSMC};
}

struct ChangeCase {
    const char* name;
    std::optional<LiveReading> held;
    std::optional<LiveReading> offered;
    bool panel;
    bool menu;
};

TEST(LiveValue, ChangeRulesOfThePanelAndTheMenuBar) {
    // The panel compares tenths of a watt and hundredths of a volt: 12.34 and 12.36 show as 12.3
    // and 12.4, a change, while both round to 12 for the menu. The menu ignores the sign, so 7.6
    // to -7.6 changes only the panel.
    const ChangeCase cases[] = {
        {"both absent", std::nullopt, std::nullopt, false, false},
        {"appearing", std::nullopt, live(0, 0), true, true},
        {"disappearing", live(0, 0), std::nullopt, true, true},
        {"tenth of a watt, same whole watt", live(12.34, 12.341), live(12.36, 12.344), true, false},
        {"same tenth either side", live(12.31), live(12.29), false, false},
        {"direction flips at the same magnitude", live(7.6), live(-7.6), true, false},
        {"hundredth of a volt", live(10, 11.42), live(10, 11.43), true, false},
        {"below a hundredth of a volt", live(10, 11.421), live(10, 11.424), false, false},
        {"whole-watt move", live(-12.4), live(-13.0), true, true},
        {"halves round away from zero", live(2.4), live(2.5), true, true},
        {"negative halves too", live(-2.4), live(-2.5), true, true},
        {"the SMC flag alone", live(5, 12, false), live(5, 12, true), false, false},
    };
    for (const ChangeCase& c : cases) {
        EXPECT_EQ(LiveValue::panelChanged(c.held, c.offered), c.panel) << c.name;
        EXPECT_EQ(LiveValue::menuChanged(c.held, c.offered), c.menu) << c.name;
    }
}

TEST(LiveValue, NonFiniteReadingsDoNotBreakTheRules) {
    // NaN never equals itself, so a plain comparison would report a change on each update.
    EXPECT_FALSE(LiveValue::menuChanged(live(NAN), live(NAN)));
    EXPECT_TRUE(LiveValue::menuChanged(live(INFINITY), live(1)));
    EXPECT_FALSE(LiveValue::menuChanged(live(-INFINITY), live(INFINITY)));
}

TEST(LiveValue, PublishesOnlyVisibleChangesAgainstTheLastPublishedReading) {
    LiveValue value(&LiveValue::panelChanged);
    int aboutToChange = 0;
    int changed = 0;
    std::optional<LiveReading> seenBeforeStore;
    QObject::connect(&value, &LiveValue::aboutToChange, [&] {
        ++aboutToChange;
        seenBeforeStore = value.reading();
    });
    QObject::connect(&value, &LiveValue::readingChanged, [&] { ++changed; });

    EXPECT_TRUE(value.update(live(-12.41, 11.42, true)));
    // -12.41, -12.43 and -12.44 all show as -12.4, so only the first is published.
    EXPECT_FALSE(value.update(live(-12.43, 11.42, true)));
    EXPECT_FALSE(value.update(live(-12.44, 11.42, true)));
    EXPECT_EQ(value.reading(), live(-12.41, 11.42, true)) << "the held reading is the last published one";
    EXPECT_TRUE(value.update(live(-13.0, 11.42, true)));
    EXPECT_EQ(aboutToChange, 2);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(seenBeforeStore, live(-12.41, 11.42, true))
        << "the notice comes before the new value is stored";

    // Slow drift is published once it reaches the next shown tenth.
    EXPECT_FALSE(value.update(live(-13.04, 11.42)));
    // Compared with the published -13.0, not the refused -13.04; -13.05 rounds to -13.1.
    EXPECT_TRUE(value.update(live(-13.05, 11.42)));

    // Setting a reading directly publishes whatever the rule says.
    value.setReading(live(-13.05, 11.42));
    // Two earlier updates, the drift and this direct set make four, although the set repeats the
    // held reading.
    EXPECT_EQ(changed, 4);
    EXPECT_TRUE(value.update(std::nullopt));
    EXPECT_FALSE(value.update(std::nullopt));
}

}  // namespace
