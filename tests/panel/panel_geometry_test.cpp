#include "panel/panel_geometry.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>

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

TEST(PanelPlacementTest, OpensBesideAnyPanelEdgeOutOfThePanelsWithTheArrowAtTheItem) {
    const QRectF screen(0, 0, 1440, 900);
    const QSizeF body(400, 500);
    struct Case {
        const char* name;
        QRectF button;
        QRectF workArea;
        ArrowEdge edge;
        QPointF origin;
        double arrowX;
    };
    const Case cases[] = {
        {"top panel", {600, 0, 40, 24}, {0, 24, 1440, 876}, ArrowEdge::Top, {420, 26}, 200},
        // A host that reports the click's point, inside a 30-pixel top panel: under the panel.
        {"point inside a top panel", {620, 12, 1, 1}, {0, 30, 1440, 870}, ArrowEdge::Top, {420.5, 30}, 200},
        {"bottom panel", {600, 870, 40, 30}, {0, 0, 1440, 870}, ArrowEdge::Bottom, {420, 357}, 200},
        {"bottom right corner", {1410, 876, 24, 24}, {0, 0, 1440, 870}, ArrowEdge::Bottom, {1032, 359}, 390},
        {"left panel", {0, 400, 30, 30}, {30, 0, 1410, 900}, ArrowEdge::Left, {32, 165}, 250},
        {"right panel, near the top", {1410, 10, 30, 30}, {0, 0, 1410, 900}, ArrowEdge::Right, {997, 8}, 17},
        {"no reserved space, lower half", {700, 880, 20, 20}, screen, ArrowEdge::Bottom, {510, 367}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Placement placement = placeNextTo(c.button, c.workArea, screen, body);
        EXPECT_EQ(placement.edge, c.edge);
        EXPECT_EQ(placement.origin, c.origin);
        EXPECT_EQ(placement.arrowX, c.arrowX);
        EXPECT_EQ(placement.size, windowSize(body, c.edge));
        EXPECT_TRUE(c.workArea.contains(QRectF(placement.origin, placement.size))) << "out of every panel";
        EXPECT_EQ(bodyRect(placement.size, c.edge).size(), body);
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

    // On the other edges the same shape, its tip on the edge facing the item.
    const struct {
        ArrowEdge edge;
        QSizeF size;
        QPointF tip, besideTip;
    } edges[] = {
        {ArrowEdge::Bottom, {400, 300}, {100, 299}, {60, 295}},
        {ArrowEdge::Left, {300, 400}, {1, 100}, {5, 60}},
        {ArrowEdge::Right, {300, 400}, {299, 100}, {295, 60}},
    };
    for (const auto& e : edges) {
        const QPainterPath shape = backdropShape(e.size.width(), e.size.height(), 100, e.edge);
        EXPECT_EQ(shape.boundingRect(), QRectF(QPointF(0, 0), e.size)) << static_cast<int>(e.edge);
        EXPECT_TRUE(shape.contains(e.tip)) << static_cast<int>(e.edge);
        EXPECT_FALSE(shape.contains(e.besideTip)) << static_cast<int>(e.edge);
        EXPECT_TRUE(shape.contains(bodyRect(e.size, e.edge).center()));
    }

    // An item nearer the end than the base can come (a tray icon in the screen's corner): the tip
    // leans out to it, the base stays on the body's straight edge.
    const std::pair<double, double> leaning[] = {{396, 396}, {4, 4}, {420, 398}, {-9, 2}, {200, 200}};
    for (auto [arrowX, tipX] : leaning) {
        const QPainterPath shape = backdropShape(400, 300, arrowX);
        QPainterPath top;
        top.addRect(QRectF(0, 0, 400, 0.05));
        EXPECT_NEAR(shape.intersected(top).boundingRect().center().x(), tipX, 0.2) << arrowX;
        QPainterPath baseLine;
        baseLine.addRect(QRectF(0, 10.9, 400, 0.05));
        const QRectF base = shape.intersected(baseLine).boundingRect();
        EXPECT_NEAR(base.center().x(), std::clamp(arrowX, 24.0, 376.0), 0.2) << arrowX;
        EXPECT_NEAR(base.width(), 24, 0.2) << arrowX;
    }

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
