/*
 * Checks a card that lists applications by their energy impact, from its arithmetic up to its
 * picture. The first two tests call the width and layout functions with plain numbers. The render
 * test hands finished lists to a shared energy source, builds cards on it and compares their
 * pictures with approved images.
 */
#include "approved_image.h"
#include "platform/manual_scheduler.h"
#include "platform/render.h"
#include "tabs/significant_energy_card.h"
#include "tabs/view_render_support.h"
#include "test_support.h"
#include "ui/view_appearance.h"

#include <gtest/gtest.h>

namespace {

TEST(SignificantEnergyCard, BarsInProportionToTheHighest) {
    struct Case {
        double impact;
        double largest;
        double width;
    };
    const Case cases[] = {
        {12, 12, 76}, {6, 12, 38}, {3, 12, 19},  // the highest fills the track
        {0.5, 0.5, 38},                          // a single impact below 1 is that fraction, not full
        {2.0, 2.0, 76},  {0, 12, 0},
    };
    // The divisor is the highest impact but at least 1: 3 / 12 × 76 = 19, while 0.5 / 1 × 76 = 38.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(SignificantEnergyCard::barWidth(c.impact, c.largest, 76), c.width);
}

TEST(SignificantEnergyCard, RowsOrTheEmptyState) {
    const SignificantEnergyCardMetrics m;
    const SignificantEnergyCardLayout empty = SignificantEnergyCard::layOut(368, 0, m);
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_FALSE(empty.leaf.isEmpty());
    EXPECT_DOUBLE_EQ(empty.emptyText.left(), empty.leaf.right() + m.emptySpacing);

    const SignificantEnergyCardLayout three = SignificantEnergyCard::layOut(368, 3, m);
    ASSERT_EQ(three.rows.size(), 3);
    // Rows and the empty state exclude each other: with rows present the leaf gets no space.
    EXPECT_TRUE(three.leaf.isEmpty());
    for (const auto& row : three.rows) {
        EXPECT_DOUBLE_EQ(row.track.right(), 368 - m.padding) << "the bar ends at the trailing padding";
        EXPECT_DOUBLE_EQ(row.track.width(), 76);
        EXPECT_DOUBLE_EQ(row.badge.left(), m.padding);
        EXPECT_DOUBLE_EQ(row.name.left(), row.badge.right() + m.rowSpacing);
    }
    EXPECT_DOUBLE_EQ(three.rows[1].row.top(), three.rows[0].row.bottom() + m.spacing);
    EXPECT_DOUBLE_EQ(three.height, three.rows[2].row.bottom() + m.padding);
}

class SignificantEnergyCardRender : public ::testing::Test {
protected:
    // The scheduler is built from the two clocks and the energy source from the scheduler, so this
    // order must stay.
    ManualClock clock;
    ManualUptime uptime;
    ManualScheduler scheduler{clock, uptime};
    // The sampler finds nothing; the lists shown come from the stop calls.
    SignificantEnergy energy{[](qint64, double, qsizetype) { return QList<EnergyUser>{}; }, scheduler};
};

TEST_F(SignificantEnergyCardRender, ThreeApplicationsDarkAndNoneLight) {
    ScopedLocale english(kEnglish);
    energy.stop({{"Xcode", "Xcode", 12.0}, {"Safari", "Safari", 6.0}, {"Music", "Music", 3.0}});
    SignificantEnergyCard card(energy);
    EXPECT_EQ(card.accessibleDescription(), "Xcode, Safari, Music");
    expectMatchesApproved(renderView(card, 368, Appearance::Dark), "tabs/energy-card");

    energy.stop({});
    // The existing card must follow the new list without being built again.
    EXPECT_EQ(card.accessibleDescription(), SignificantEnergyCard::emptyText());
    SignificantEnergyCard empty(energy);
    expectMatchesApproved(renderView(empty, 368, Appearance::Light), "tabs/energy-card-empty");
}

}  // namespace
