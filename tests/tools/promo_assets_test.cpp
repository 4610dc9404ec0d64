/*
 * Checks the demo battery history, the popover outline, and the panel scenes and pictures that
 * promo rendering builds from them. Outline and frame are tested with exact numbers, first as
 * geometry in points and then as pixels of a written PNG at four pixels per point. The scene tests
 * go on to check that demo states are only displayed: no display hold, no real sleep switch, no
 * stored choice. Those tests share process-wide render flags and the user's standard settings, so
 * they run in a fixture that resets both after each test.
 */
#include "tools/render/promo_assets.h"

#include "devices/mobile_device_bridge.h"
#include "platform/defaults.h"
#include "power/keep_awake.h"
#include "power/sleep_control.h"
#include "power/wide_awake.h"
#include "settings/menu_bar_settings.h"
#include "tabs/battery_details.h"
#include "tabs/this_mac_view.h"
#include "tools/render/asset_run.h"
#include "tools/render/render_frame.h"
#include "ui/render_flags.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace RenderPromoAssets;

// Seconds in one day, the step between two neighbouring entries of the history.
constexpr double kPromoDay = 86400;

TEST(PromoDemoHistory, ThreeWeeksOfDaysEndingOnTheDemoBattery) {
    const Date now = Date::fromUnixSeconds(1'790'000'000);
    const QList<BatterySnapshot> days = promoDemoHistory(now);
    // An assertion, because the table below indexes up to entry 20 and a shorter list would be
    // read out of range.
    ASSERT_EQ(days.size(), 21);
    struct Case {
        qsizetype index;
        double daysBack;
        qint64 maxCapacitymAh;
        qint64 cycles;
    };
    // Entries run oldest first, so index and days back add up to 20. Capacity falls by 6 mAh a
    // day: entry 17 has 7684 - 17 × 6 = 7582. The cycle count rises far more slowly, and the rows
    // sit on both sides of a step, from 306 to 307 at entry 3 and from 311 to 312 at entry 18.
    const Case cases[] = {
        {0, 20, 7684, 306}, {1, 19, 7678, 306}, {2, 18, 7672, 306}, {3, 17, 7666, 307},
        {17, 3, 7582, 311}, {18, 2, 7576, 312}, {19, 1, 7570, 312}, {20, 0, 7564, 312},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const BatterySnapshot& day = days[c.index];
        EXPECT_EQ(day.timestamp, now.addingSeconds(-c.daysBack * kPromoDay));
        EXPECT_EQ(day.currentMaxCapacitymAh, c.maxCapacitymAh);
        EXPECT_EQ(day.cycleCount, c.cycles);
        EXPECT_EQ(day.designCapacitymAh, 8694);
        EXPECT_EQ(day.percent, 63);
    }
    // Compares the whole snapshot, which also covers the fields the table does not name.
    EXPECT_EQ(days.last(), promoDemoSnapshot(now)) << "the newest day is the demo battery itself";
}

TEST(PopoverShape, ArrowCentredOnTheTopEdgeAboveTheBody) {
    const PopoverShape shape = PopoverChrome::kShape;
    // The rectangle includes the arrow: its tip touches the top at y 28 and the body begins 11
    // points lower, at y 39.
    const QRectF rect(28, 28, 400, 300);
    const QPainterPath path = shape.path(rect);

    // The arrow is the last outline, closed back to its start so a stroke draws its base too.
    int arrowStart = -1;
    // Every outline in a painter path opens with a move, so the last move found is where the arrow
    // starts.
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isMoveTo()) arrowStart = i;
    ASSERT_EQ(path.elementCount() - arrowStart, 4);
    // The tip is at the middle of the top edge, 28 + 400 / 2 = 228, and the base reaches 11 points
    // to either side, 217 and 239. One move and three lines make the four elements.
    const QPointF expected[] = {{217, 39}, {228, 28}, {239, 39}, {217, 39}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QPointF(path.elementAt(arrowStart + i)), expected[i]);
        EXPECT_EQ(path.elementAt(arrowStart + i).isLineTo(), i > 0);
    }

    struct Case {
        const char* where;
        QPointF point;
        bool inside;
    };
    // Most points come in pairs on either side of an edge. At y 30 the arrow is only 2 points wide
    // to each side of 228, so 220 is outside. At x 200, left of the arrow's base, y 38 is above
    // the body and y 40 is in it. A point 1 from both edges of a corner is cut off by the
    // rounding, one 14 from both is not.
    const Case cases[] = {
        {"near the tip", {228, 30}, true},
        {"beside the tip", {220, 30}, false},
        {"beside the arrow's base", {200, 38}, false},
        {"just below the body's top", {200, 40}, true},
        {"the rounded top-left corner", {29, 40}, false},
        {"inside the top-left corner", {42, 53}, true},
        {"the rounded bottom-right corner", {427, 327}, false},
        {"the middle", {228, 178}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(path.contains(c.point), c.inside) << c.where;
    EXPECT_EQ(path.boundingRect(), rect);
}

class PromoRenderTest : public testing::Test {
protected:
    // GoogleTest runs this even when a failed assertion ends the test early, so a flag or stored
    // setting left behind cannot change what a later test draws.
    void TearDown() override {
        RenderFlags::assetRenderMode = false;
        RenderFlags::renderingImage = false;
        RenderFlags::renderDetailsOpen = false;
        MobileDeviceBridge::persistenceDisabled = false;
        Defaults::standard().removePersistentDomain();
    }
};

TEST_F(PromoRenderTest, AFramedPanelIs456PointsWideOnItsDrawnOutline) {
    QTemporaryDir home;
    AssetRun run(home.filePath("out"), "bwl.test.promo");
    auto* content = new QWidget;
    content->setFixedHeight(100);
    PopoverChrome scene(content);

    testing::internal::CaptureStdout();
    // The width is 368 of content + 2 × 16 + 2 × 28 = 456 points, and both pixel sizes are the
    // points times 4.
    writePromoFrame(run, scene, "panel");
    // 100 + 2 × 16 + 11 + 2 × 28 points high.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "panel: 456x199 pt @4x -> 1824x796 px\n");
    // The content starts at 28 + 16 = 44 across and, with the arrow above it, at 28 + 11 + 16 = 55
    // down.
    EXPECT_EQ(content->geometry(), QRect(44, 55, 368, 100));

    const QImage image(home.filePath("out/panel.png"));
    ASSERT_EQ(image.size(), QSize(1824, 796));
    struct Case {
        const char* where;
        QPoint pixel;
        QRgb colour;
    };
    // Pixels are points times 4, so the arrow's tip is at (912, 112). Its sides slope evenly: 8
    // pixels down it reaches 8 pixels to each side, which leaves a point 40 to the left clear.
    const Case cases[] = {
        {"the margin", {4, 4}, qRgba(0, 0, 0, 0)},
        {"beside the arrow", {4 * 228 - 40, 4 * 28 + 8}, qRgba(0, 0, 0, 0)},
        {"the arrow", {4 * 228, 4 * 28 + 20}, qRgb(33, 33, 33)},
        {"the body", {4 * 100, 4 * 100}, qRgb(33, 33, 33)},
        {"the left edge line", {4 * 28, 4 * 100}, qRgb(56, 56, 56)},
    };
    for (const Case& c : cases) {
        const QRgb got = image.pixel(c.pixel);
        EXPECT_NEAR(qAlpha(got), qAlpha(c.colour), 3) << c.where;
        // A fully transparent pixel has no meaningful colour, so its alpha is enough.
        if (qAlpha(c.colour) == 0) continue;
        EXPECT_NEAR(qRed(got), qRed(c.colour), 3) << c.where;
        EXPECT_NEAR(qBlue(got), qBlue(c.colour), 3) << c.where;
    }
}

TEST_F(PromoRenderTest, PanelScenesShowTheDetailsAndStayAwakeModesAsAsked) {
    QTemporaryDir home;
    const Defaults suite = Defaults::suite("bwl.test.promo");
    const QString sleepFile = home.filePath("sleep.json");
    struct Case {
        const char* name;
        std::optional<bool> storedExpanded;
        bool expanded;
        std::optional<AwakePreview> awake;
        bool showsDetails, keepAwake, lidClosed;
    };
    // Details show when either the stored choice or the argument asks for them; a stored false
    // does not override an expanded scene. The two awake flags are the display and the closed lid,
    // in that order.
    const Case cases[] = {
        {"collapsed, nothing stored", std::nullopt, false, std::nullopt, false, false, false},
        {"collapsed, the user left them open", true, false, std::nullopt, true, false, false},
        {"expanded, the user closed them", false, true, std::nullopt, true, false, false},
        {"display kept awake", std::nullopt, false, AwakePreview{true, false}, false, true, false},
        {"lid closed", std::nullopt, false, AwakePreview{false, true}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Defaults user = Defaults::standard();
        // Clears the previous row's choice, since a row with nothing stored needs the key to be
        // absent.
        user.removePersistentDomain();
        if (c.storedExpanded) user.setBoolean(BatteryDetails::kExpandedKey, *c.storedExpanded);

        const std::unique_ptr<PopoverChrome> scene = promoPanelScene(c.expanded, sleepFile, suite, c.awake);
        auto* mac = qobject_cast<ThisMacView*>(scene->content());
        ASSERT_NE(mac, nullptr);
        EXPECT_TRUE(mac->hasBatteryLayout()) << "the demo is a laptop whatever this machine is";
        EXPECT_EQ(mac->showDetails(), c.showsDetails);
        auto* keepAwake = scene->findChild<KeepAwake*>();
        auto* wideAwake = scene->findChild<WideAwake*>();
        ASSERT_NE(keepAwake, nullptr);
        ASSERT_NE(wideAwake, nullptr);
        EXPECT_EQ(keepAwake->active(), c.keepAwake);
        EXPECT_FALSE(keepAwake->isHolding()) << "the display is never really held";
        EXPECT_EQ(wideAwake->active(), c.lidClosed);
        // The cast yields null for any other kind of control, so a scene wired to a real switch
        // stops here.
        auto sleepSwitch = std::dynamic_pointer_cast<MockSleepControl>(wideAwake->control());
        ASSERT_NE(sleepSwitch, nullptr) << "only a simulated sleep switch";
        EXPECT_FALSE(sleepSwitch->disabled());
        // Compares optionals: where nothing was stored, the key must still be absent and not
        // merely false.
        EXPECT_EQ(user.boolean(BatteryDetails::kExpandedKey), c.storedExpanded) << "the choice is not stored";
    }
    EXPECT_FALSE(QFileInfo::exists(sleepFile)) << "the demo sleep is shown, not written";
}

TEST_F(PromoRenderTest, TheMenuBarPictureFollowsTheUsersMenuBarSettings) {
    // Both pictures use the same moment, so their widths can differ only through the icon style.
    const Date now = Date::now();
    const QImage standard = promoMenuBarImage(now, 4);
    ASSERT_FALSE(standard.isNull());
    EXPECT_EQ(qAlpha(standard.pixel(0, 0)), 0) << "transparent around the label";

    Defaults user = Defaults::standard();
    MenuBarSettings settings(user);
    settings.setIconStyle(MenuBarSettings::IconStyle::None);
    const QImage textOnly = promoMenuBarImage(now, 4);
    EXPECT_LT(textOnly.width(), standard.width()) << "no gauge before the text";
}

}  // namespace
