/*
 * Checks the layout numbers of the mockup panels without drawing, then renders each pairing of
 * panel and appearance once. The choice made from the command words decides panel, appearance and
 * charging state, and the same structure is what the render takes. Most tests call a layout
 * function with a simple rectangle and compare edges in points, so a failure points to one
 * measure. The last test checks only the size and page colour of the finished images.
 */
#include "tools/render/mockup_panels.h"
#include "tools/render/mockup_render.h"

#include <gtest/gtest.h>

namespace {

TEST(MockupChoice, OnlyTheLowerCaseWordsSelect) {
    struct Case {
        const char* variant;
        const char* appearance;
        bool charging;
        bool panelB, light;
    };
    // Anything but an exact "b" gives the first panel, and anything but an exact "light" gives
    // dark. So "Light" is dark, and the unknown "x" falls back to the first panel.
    const Case cases[] = {
        {"b", "light", true, true, true},
        {"B", "Dark", false, false, false},
        {"a", "Light", false, false, false},
        {"b", "dark", false, true, false},
        {"x", "light", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + "/" + c.appearance);
        const MockupRender::Choice choice = MockupRender::choose(c.variant, c.appearance, c.charging);
        EXPECT_EQ(choice.panelB, c.panelB);
        EXPECT_EQ(choice.light, c.light);
        EXPECT_EQ(choice.charging, c.charging);
    }
}

TEST(MockEnergy, ShareBarsOnTracksAtTheTrailingEdge) {
    const QRectF content(13, 13, 342, 0);
    const MockEnergy::Layout layout = MockEnergy::layOut(content);
    // Shares of the 92-point track: 0.92, 0.58 and 0.34. The content ends at 13 + 342 = 355, so
    // each track runs from 263 to 355 and its bar starts at 263.
    const double expected[] = {84.64, 53.36, 31.28};
    ASSERT_EQ(layout.rows.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const MockEnergy::RowLayout& row = layout.rows[i];
        EXPECT_NEAR(row.bar.width(), expected[i], 1e-9);
        EXPECT_DOUBLE_EQ(row.track.width(), 92);
        EXPECT_DOUBLE_EQ(row.track.right(), content.right());
        EXPECT_DOUBLE_EQ(row.bar.left(), row.track.left());
        EXPECT_DOUBLE_EQ(row.bar.height(), 5);
    }
}

TEST(MockupA, ChargeFillHasAFloorAndMarksStandStill) {
    const QRectF bar(10, 0, 342, 6);
    EXPECT_DOUBLE_EQ(MockupA::chargeFill(bar, 0).width(), 6);
    // One percent of 342 would be 3.42, so the floor of 6, equal to the bar's height, applies. At
    // 0.64 the fill is 218.88 and the floor plays no part.
    EXPECT_DOUBLE_EQ(MockupA::chargeFill(bar, 0.01).width(), 6);
    EXPECT_DOUBLE_EQ(MockupA::chargeFill(bar, 0.64).width(), 0.64 * 342);
    EXPECT_DOUBLE_EQ(MockupA::chargeFill(bar, 0.64).left(), 10);
    // The marks take only the bar, not the charge, so they can't move with it: they start at 78.4,
    // 181 and 283.6.
    const QList<QRectF> marks = MockupA::marks(bar);
    ASSERT_EQ(marks.size(), 3);
    EXPECT_DOUBLE_EQ(marks[0].left(), 10 + 0.2 * 342);
    EXPECT_DOUBLE_EQ(marks[1].left(), 10 + 0.5 * 342);
    EXPECT_DOUBLE_EQ(marks[2].left(), 10 + 0.8 * 342);
    EXPECT_DOUBLE_EQ(marks[0].width(), 1.5);
}

TEST(MockupB, TheBandBrightensOnlyWhileCharging) {
    const QRectF card(0, 0, 368, 70);
    const MockupB::HeroFill charging = MockupB::heroFill(card, 0.64, true);
    // The fill ends at 0.64 * 368 = 235.52. The band covers the last 56 points before that, the
    // edge ends there too, and the rest begins there.
    EXPECT_DOUBLE_EQ(charging.band.width(), 56);
    EXPECT_DOUBLE_EQ(charging.band.right(), 0.64 * 368);
    EXPECT_DOUBLE_EQ(charging.edge.right(), 0.64 * 368);
    EXPECT_DOUBLE_EQ(charging.rest.left(), 0.64 * 368);
    EXPECT_DOUBLE_EQ(charging.rest.right(), 368);
    const MockupB::HeroFill discharging = MockupB::heroFill(card, 0.68, false);
    // Off the charger only the band goes; the edge keeps its 2 points.
    EXPECT_TRUE(discharging.band.isEmpty());
    EXPECT_DOUBLE_EQ(discharging.edge.width(), 2);
}

TEST(MockHeader, TheBoltStandsBeforeThePercentOnlyWhileCharging) {
    // The first flag makes the tokens dark, the second says whether the battery is charging.
    const MockHeader::Layout plain = MockHeader{MockTokens{true}, false}.layOut(368);
    EXPECT_TRUE(plain.bolt.isEmpty());
    EXPECT_DOUBLE_EQ(plain.percent.right(), 368);
    // No room is kept for the missing bolt: the separator stands the group spacing before the percent.
    EXPECT_DOUBLE_EQ(plain.separator.right() + MockHeader::kGroupSpacing, plain.percent.left());
    const MockHeader::Layout charging = MockHeader{MockTokens{true}, true}.layOut(368);
    EXPECT_DOUBLE_EQ(charging.bolt.right() + 5, charging.percent.left());
    EXPECT_DOUBLE_EQ(charging.separator.center().y(), charging.baseline - 9);
}

TEST(MockTokens, DarkCardsCastNoShadow) {
    EXPECT_EQ(MockTokens{true}.cardShadow().alpha(), 0);
    EXPECT_NEAR(MockTokens{false}.cardShadow().alphaF(), 0.1, 0.01);
    // Dark amber and deep amber are one colour; light ones differ.
    EXPECT_EQ(MockTokens{true}.amber(), MockTokens{true}.amberDeep());
    EXPECT_NE(MockTokens{false}.amber(), MockTokens{false}.amberDeep());
}

TEST(MockupPictures, FourHundredPointsOnThePageColour) {
    for (const bool light : {false, true}) {
        for (const bool panelB : {false, true}) {
            SCOPED_TRACE(std::string(light ? "light" : "dark") + (panelB ? " b" : " a"));
            // The fields go in the order panel, light, charging, so swapping the first two would
            // still compile but draw the wrong picture.
            const QImage image = MockupRender::renderMockupImage({panelB, light, true});
            EXPECT_EQ(image.width(), 800);
            // Only a lower bound on the height, so the panels are free to differ in length.
            EXPECT_GT(image.height(), 600);
            const QColor corner = image.pixelColor(2, 2);
            EXPECT_EQ(corner, light ? QColor(238, 239, 243) : QColor(28, 28, 28));
            EXPECT_EQ(corner.alpha(), 255);
        }
    }
}

}  // namespace
