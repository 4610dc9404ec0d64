/*
 * Pins the rules behind the hero's edge line as tables of plain values, with no widget or clock
 * involved. One set of conditions goes both to the rule that picks a layer or a painted line and
 * to the rule that says how the breathing state changes, so the two answers are checked together.
 * A separate test pins the glow numbers of the painted line, whose rule takes four flags instead
 * of the conditions.
 */
#include "tabs/hero_glow_rules.h"

#include <gtest/gtest.h>

namespace {

using HeroGlow::BreathingUpdate;
using HeroGlow::Conditions;
using HeroGlow::EdgeLineForm;

// The baseline that gives the layer form. The table's rows depart from it by a field or two, and
// the fields left unset here keep the defaults of Conditions.
Conditions chargingConditions() {
    Conditions c;
    c.panelOpen = true;
    c.hasSnapshot = true;
    c.isCharging = true;
    return c;
}

TEST(HeroGlow, EdgeLineFormAndBreathingUpdate) {
    struct Case {
        const char* name;
        Conditions conditions;
        // A held point of the breath, or nullopt when none is held. The breathing flag below is
        // the state before the update.
        std::optional<double> phase;
        bool breathing;
        EdgeLineForm form;
        BreathingUpdate update;
    };
    // Changes its own copy of the baseline, so no row can leak a condition into the next.
    auto with = [](auto change) {
        Conditions c = chargingConditions();
        change(c);
        return c;
    };
    // Reduced motion wins over the old glow: with both set a running breath gets false, while the
    // old glow alone answers nullopt. A held phase picks the state on a painted line, 1.0 giving
    // true and 0.0 false, but has no say on the layer line.
    const Case cases[] = {
        {"charging on the open panel",
         chargingConditions(),
         std::nullopt,
         false,
         EdgeLineForm::layer,
         {false, false}},
        {"panel closed",
         with([](Conditions& c) { c.panelOpen = false; }),
         std::nullopt,
         true,
         EdgeLineForm::painted,
         {false, false}},
        {"no snapshot",
         with([](Conditions& c) { c.hasSnapshot = false; }),
         std::nullopt,
         false,
         EdgeLineForm::painted,
         {false, false}},
        {"not charging",
         with([](Conditions& c) { c.isCharging = false; }),
         std::nullopt,
         false,
         EdgeLineForm::painted,
         {false, false}},
        {"reduce motion",
         with([](Conditions& c) { c.reduceMotion = c.qaOldGlow = true; }),
         std::nullopt,
         true,
         EdgeLineForm::painted,
         {false, false}},
        {"rendering starts the breath",
         with([](Conditions& c) { c.renderingImage = true; }),
         std::nullopt,
         false,
         EdgeLineForm::painted,
         {true, true}},
        {"old glow keeps a running breath",
         with([](Conditions& c) { c.qaOldGlow = true; }),
         std::nullopt,
         true,
         EdgeLineForm::painted,
         {std::nullopt, false}},
        {"frozen peak",
         with([](Conditions& c) { c.qaOldGlow = true; }),
         1.0,
         false,
         EdgeLineForm::painted,
         {true, false}},
        {"frozen rest",
         with([](Conditions& c) { c.renderingImage = true; }),
         0.0,
         true,
         EdgeLineForm::painted,
         {false, false}},
        {"a frozen phase alone changes nothing on the layer line",
         chargingConditions(),
         1.0,
         false,
         EdgeLineForm::layer,
         {false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeroGlow::edgeLineForm(c.conditions), c.form) << c.name;
        EXPECT_EQ(HeroGlow::updateBreathing(c.conditions, c.phase, c.breathing), c.update) << c.name;
    }
}

TEST(HeroGlow, PaintedLineGlowByState) {
    using HeroGlow::EdgeLineGlow;
    // Read these against the last call, which gives 1.0 and 7. Clearing either of the first two
    // flags gives 0.85 and 5, setting the third 0.9 and 6, and clearing the fourth 0.45 and 3.5.
    EXPECT_EQ(HeroGlow::edgeLineGlow(false, true, false, true), (EdgeLineGlow{0.85, 5}));
    EXPECT_EQ(HeroGlow::edgeLineGlow(true, false, false, true), (EdgeLineGlow{0.85, 5}));
    EXPECT_EQ(HeroGlow::edgeLineGlow(true, true, true, true), (EdgeLineGlow{0.9, 6}));
    EXPECT_EQ(HeroGlow::edgeLineGlow(true, true, false, false), (EdgeLineGlow{0.45, 3.5}));
    EXPECT_EQ(HeroGlow::edgeLineGlow(true, true, false, true), (EdgeLineGlow{1.0, 7}));
}

}  // namespace
