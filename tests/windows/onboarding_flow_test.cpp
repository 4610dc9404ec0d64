/*
 * Checks the page logic and the battery figures of onboarding without creating a widget. The first
 * half walks an OnboardingFlow with advance() and goBack() and compares everything derived from
 * the step after each move, keeping apart the stored step, which moves, and a forced step, which
 * overrides what is shown. The second half feeds made-up snapshots to onboardingVerdict() and
 * OnboardingFigures::of(), fixing the verdict's limits and the difference between a figure not yet
 * revealed, a figure not known and no battery at all.
 */
#include "windows/onboarding_flow.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// What the flow shows at one moment. An empty brightDot means that no dot is lit, which is
// expected when the step lies outside 0 to 4.
struct Shown {
    qint64 current;
    OnboardingPage page;
    bool skip;
    bool back;
    QString label;
    std::optional<qint64> brightDot;
};

void expectShown(const OnboardingFlow& flow, const Shown& expected, const std::string& name) {
    // The checks below are shared by many callers, so the trace is what tells which step or case
    // failed.
    SCOPED_TRACE(name);
    EXPECT_EQ(flow.currentStep(), expected.current);
    EXPECT_EQ(flow.page(), expected.page);
    EXPECT_EQ(flow.showsSkip(), expected.skip);
    EXPECT_EQ(flow.showsBack(), expected.back);
    EXPECT_EQ(flow.primaryLabel(), expected.label);
    EXPECT_EQ(flow.brightDot(), expected.brightDot);
}

TEST(OnboardingFlow, FourContinuesWalkThroughThePagesAndAFifthFinishes) {
    OnboardingFlow flow;
    expectShown(flow, {0, OnboardingPage::welcome, true, false, "Continue", 0}, "start");
    const Shown steps[] = {
        {1, OnboardingPage::battery, true, true, "Continue", 1},
        {2, OnboardingPage::features, true, true, "Continue", 2},
        {3, OnboardingPage::reasons, true, true, "Continue", 3},
        {4, OnboardingPage::closing, false, true, "Open Brightwell", 4},
    };
    for (const Shown& step : steps) {
        EXPECT_EQ(flow.advance(), OnboardingFlow::Advance::stepped);
        expectShown(flow, step, "after Continue to " + std::to_string(step.current));
    }
    // A caller learns of the end from the return value, since the step does not move past 4.
    EXPECT_EQ(flow.advance(), OnboardingFlow::Advance::finished);
    EXPECT_EQ(flow.step, 4) << "finishing leaves the step where it was";
}

TEST(OnboardingFlow, TheRevealIsDueOnlyAfterTheContinueThatReachesTheBatteryPage) {
    OnboardingFlow flow;
    flow.advance();
    // The query changes nothing: it holds on step 1 while revealed is false, and the caller has to
    // set revealed itself, as the next line does.
    EXPECT_TRUE(flow.revealDueAfterAdvance());
    flow.revealed = true;
    EXPECT_FALSE(flow.revealDueAfterAdvance()) << "revealed once, for the life of the view";
    // Going back and forward reaches step 1 a second time, where the flag that is still set keeps
    // the reveal from repeating.
    flow.goBack();
    EXPECT_EQ(flow.currentStep(), 0);
    flow.advance();
    EXPECT_FALSE(flow.revealDueAfterAdvance());
}

TEST(OnboardingFlow, BackStepsBackAndSkipLeavesTheStep) {
    OnboardingFlow flow;
    flow.advance();
    flow.advance();
    flow.goBack();
    expectShown(flow, {1, OnboardingPage::battery, true, true, "Continue", 1}, "back from 2");
    flow.goBack();
    expectShown(flow, {0, OnboardingPage::welcome, true, false, "Continue", 0}, "back from 1");
}

TEST(OnboardingFlow, AForcedStepDecidesEverythingShownButTheStoredStepStillMoves) {
    struct Case {
        const char* name;
        qint64 forced;
        Shown shown;
    } const cases[] = {
        {"forced 4", 4, {4, OnboardingPage::closing, false, true, "Open Brightwell", 4}},
        {"forced 7", 7, {7, OnboardingPage::closing, false, true, "Continue", std::nullopt}},
        {"forced -1", -1, {-1, OnboardingPage::closing, true, false, "Continue", std::nullopt}},
        {"forced 1", 1, {1, OnboardingPage::battery, true, true, "Continue", 1}},
    };
    // The expected values follow the forced number itself: Skip shows below 4, Back shows above 0,
    // and the final label needs exactly 4. So 7 and -1 both fall to the closing page, yet keep
    // "Continue" and light no dot.
    for (const Case& c : cases) {
        OnboardingFlow flow;
        flow.forcedStep = c.forced;
        expectShown(flow, c.shown, c.name);
        const auto outcome = flow.advance();
        // Whether advance() finishes is decided by the step on show: forced to 4, it finishes at
        // once although the stored step is still 0. In the other cases the stored step goes from 0
        // to 1 while the display stays put.
        if (c.forced == OnboardingFlow::kLastStep) {
            EXPECT_EQ(outcome, OnboardingFlow::Advance::finished) << c.name;
            continue;
        }
        EXPECT_EQ(outcome, OnboardingFlow::Advance::stepped) << c.name;
        EXPECT_EQ(flow.step, 1) << c.name;
        EXPECT_TRUE(flow.revealDueAfterAdvance()) << c.name << ": the reveal reads the stored step";
        expectShown(flow, c.shown, std::string(c.name) + " after Continue");
    }
}

// With a design capacity of 5000, 50 times the health gives exactly that percentage: 86 becomes
// 4300 of 5000. Nominal and current maximum are equal, so the result does not depend on which one
// is used.
BatterySnapshot reading(qint64 health, qint64 cycles, std::optional<double> temperature) {
    BatterySnapshot snapshot;
    snapshot.designCapacitymAh = 5000;
    snapshot.nominalCapacitymAh = 50 * health;
    snapshot.currentMaxCapacitymAh = 50 * health;
    snapshot.cycleCount = cycles;
    snapshot.temperatureC = temperature;
    return snapshot;
}

// The cases sit on both sides of each limit: 90 and 80 belong to the better verdict, 89 and 79 to
// the next one down.
TEST(OnboardingFigures, TheVerdictFollowsTheHealth) {
    const struct {
        qint64 health;
        const char* verdict;
    } cases[] = {
        {100, "In great shape. 🌱"},
        {90, "In great shape. 🌱"},
        {89, "Holding up well."},
        {80, "Holding up well."},
        {79, "Showing some wear — we’ll help you slow it down."},
        {1, "Showing some wear — we’ll help you slow it down."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(onboardingVerdictForHealth(c.health), QString::fromUtf8(c.verdict)) << c.health;
        // The same health must give the same sentence when it is first worked out from capacities,
        // for example 4450 of 5000 for 89.
        EXPECT_EQ(onboardingVerdict(reading(c.health, 1, std::nullopt)), QString::fromUtf8(c.verdict))
            << c.health;
    }
    EXPECT_EQ(onboardingVerdict(std::nullopt), QString()) << "no reading, no verdict";
}

TEST(OnboardingFigures, RevealedFiguresAndTheirPlaceholders) {
    // The texts and the decimal separator depend on the locale, so it is fixed before figures are
    // made.
    ScopedLocale english(kEnglish);
    const OnboardingFigures hidden = OnboardingFigures::of(reading(86, 412, 31.46), false);
    // Zero here means known but not yet revealed; an unknown figure is nullopt, as the cases
    // further down show.
    EXPECT_EQ(hidden.ringProgress, 0);
    EXPECT_EQ(hidden.ringNumber, 0);
    EXPECT_EQ(hidden.cycleCount, 0);
    EXPECT_EQ(hidden.condition, "Normal") << "condition does not wait for the reveal";
    EXPECT_EQ(hidden.temperature, "31.5\u00a0°C") << "nor does the temperature";

    const OnboardingFigures shown = OnboardingFigures::of(reading(86, 412, 31.46), true);
    EXPECT_DOUBLE_EQ(shown.ringProgress, 0.86);
    EXPECT_EQ(shown.ringNumber, 86);
    EXPECT_EQ(shown.cycleCount, 412);
    EXPECT_EQ(shown.verdict, "Holding up well.");

    BatterySnapshot unusable;  // no capacities and no cycle count: nothing to tell
    // The reveal must make no difference to missing figures: they stay empty before and after it.
    // A snapshot exists, so hasBattery is true all the same.
    for (const bool revealed : {false, true}) {
        const OnboardingFigures unknown = OnboardingFigures::of(unusable, revealed);
        EXPECT_TRUE(unknown.hasBattery);
        EXPECT_EQ(unknown.ringNumber, std::nullopt) << "never a health of 0";
        EXPECT_EQ(unknown.cycleCount, std::nullopt) << "never a cycle count of 0";
        EXPECT_EQ(unknown.ringProgress, 0);
        EXPECT_EQ(unknown.condition, "Unknown");
        EXPECT_EQ(unknown.verdict, QString()) << "no verdict on a health that is not known";
    }

    // No snapshot differs from an empty one: hasBattery is false and the condition is a dash
    // instead of "Unknown".
    const OnboardingFigures none = OnboardingFigures::of(std::nullopt, true);
    EXPECT_FALSE(none.hasBattery) << "the page tells of a computer without a battery";
    EXPECT_EQ(none.ringNumber, std::nullopt);
    EXPECT_EQ(none.cycleCount, std::nullopt);
    EXPECT_EQ(none.condition, "—");
    EXPECT_EQ(none.temperature, "—");
    EXPECT_EQ(none.verdict, QString());
}

}  // namespace
