#include "panel/panel_geometry.h"

#include <gtest/gtest.h>

namespace {

using namespace PanelGeometry;

const QRectF kScreen(0, 0, 1440, 900);  // visible frame
const QSizeF kPanel(400, 511);

TEST(PanelPlacementTest, PlacesUnderTheButtonWithinTheScreen) {
    struct Case {
        const char* name;
        QRectF button;
        QRectF screen;
        QSizeF panel;
        QPointF origin;
        double arrowX;
    };
    const Case cases[] = {
        {"centred under the button", {600, 0, 40, 24}, kScreen, kPanel, {420, 26}, 200},
        // 8 inside the right edge; the arrow still points at the button's centre.
        {"right edge", {1400, 0, 30, 24}, kScreen, kPanel, {1032, 26}, 383},
        {"left edge", {0, 0, 30, 24}, kScreen, kPanel, {8, 26}, 7},
        // The left margin wins on a screen narrower than the panel.
        {"narrow screen", {100, 0, 30, 24}, {0, 0, 300, 900}, kPanel, {8, 26}, 107},
        // A screen too short: the bottom stays 8 above the visible frame's bottom.
        {"short screen", {600, 0, 40, 24}, {0, 0, 1440, 500}, kPanel, {420, -19}, 200},
        {"screen with a top bar", {600, 30, 40, 24}, {0, 30, 1440, 870}, {400, 664}, {420, 56}, 200},
    };
    for (const Case& c : cases) {
        const Placement placement = place(c.button, c.screen, c.panel);
        EXPECT_EQ(placement.origin, c.origin) << c.name;
        EXPECT_EQ(placement.arrowX, c.arrowX) << c.name;
        EXPECT_LE(placement.origin.y() + c.panel.height(), c.screen.bottom() - 8) << c.name;
    }
}

TEST(PanelPlacementTest, ClassicHeightRule) {
    const std::pair<double, double> cases[] = {{0, 511}, {100, 511}, {100.5, 111.5}, {300, 311}, {600, 611}};
    for (auto [fitting, height] : cases) EXPECT_EQ(classicPanelHeight(fitting), height) << fitting;
}

TEST(ArrowBackdropTest, ArrowStays24FromBothEnds) {
    const std::pair<double, double> cases[] = {{0, 24},    {24, 24},   {200, 200},
                                               {376, 376}, {390, 376}, {-50, 24}};
    for (auto [arrowX, drawn] : cases) EXPECT_EQ(clampedArrowX(arrowX, 400), drawn) << arrowX;
}

TEST(ArrowBackdropTest, ShapeHasAnArrowOnlyWhenWideEnough) {
    // The arrow's tip touches the top edge; the body starts 11 lower.
    const QPainterPath withArrow = backdropShape(400, 300, 100);
    EXPECT_EQ(withArrow.boundingRect(), QRectF(0, 0, 400, 300));
    EXPECT_TRUE(withArrow.contains(QPointF(100, 1)));
    EXPECT_FALSE(withArrow.contains(QPointF(60, 5)));
    EXPECT_TRUE(withArrow.contains(QPointF(200, 150)));

    // 48 wide or less: a plain rounded body, nothing in the arrow band.
    const QPainterPath narrow = backdropShape(48, 100, 24);
    EXPECT_EQ(narrow.boundingRect(), QRectF(0, 11, 48, 89));

    // Lower than the band: the body is empty and only the arrow remains.
    const QPainterPath low = backdropShape(100, 8, 50);
    EXPECT_EQ(low.boundingRect(), QRectF(38, 0, 24, 8));
}

TEST(ArrowBackdropTest, LeadingShiftBringsTheBandToItsInset) {
    EXPECT_EQ(leadingTarget(17, 0), -1);   // 1 to the left
    EXPECT_EQ(leadingTarget(16.3, 0), 0);  // within the tolerance
    EXPECT_EQ(leadingTarget(15, -1), 0);
    EXPECT_EQ(leadingTarget(48, 0), -32);
}

}  // namespace
