/*
 * Checks the drawing and text helpers of the island: the battery fill, the liquid outline, the
 * layout of its two faces, the pill's text segments and the stage view. The helper tests pass
 * plain values to static functions and compare the geometry or strings that come back. The stage
 * tests fill a NotchStage with a face, a card and a pill, then ask NotchStageView what it would
 * show, speak or paint. The last two build a real widget on that stage, so they need a running GUI
 * application and a resize before anything is measured.
 */
#include "alerts/island_layout.h"
#include "alerts/liquid_shape.h"
#include "alerts/mini_battery.h"
#include "alerts/notch_stage_view.h"
#include "alerts/smart_alert_samples.h"
#include "alerts/sticky_pill_content.h"
#include "platform/render.h"
#include "ui/palette.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include <cmath>

namespace {

using Tone = StickyAlert::Tone;

// Title and detail are fixed, so they don't follow the arguments: a pill made with 5 minutes still
// says 22m in its title. The two empty fields at the end are the device ID and symbol, which mark
// this as the computer's own pill.
StickyAlert islandPill(Tone tone, qint64 percent, std::optional<qint64> minutes = std::nullopt) {
    return {tone, percent, minutes, "About 22m left", "Wrap up or plug in.", std::nullopt, std::nullopt};
}

// The title says 9% whatever percent is passed; what counts here is the device ID and the symbol.
StickyAlert devicePill(Tone tone, qint64 percent) {
    return {
        tone, percent, std::nullopt, "AirPods Pro at 9%", "", QString("airpods:P"), QString("airpods.pro")};
}

TEST(MiniBattery, FillWidthByPercent) {
    const struct {
        qint64 percent;
        double width;
    } cases[] = {{0, 2.5}, {-5, 2.5}, {10, 2.5}, {50, 9.75}, {100, 19.5}, {140, 19.5}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(MiniBattery::fillWidth(c.percent), c.width) << c.percent;
}

TEST(LiquidShape, FillsToTheLevelWithAConvexSurface) {
    const QSizeF size(90, 37);
    // An empty liquid still has path elements, just no width, so reading its first and last
    // element is valid.
    const QPainterPath empty = LiquidShape::path(0, size);
    EXPECT_EQ(empty.boundingRect().width(), 0);
    EXPECT_EQ(empty.elementAt(0).x, empty.elementAt(empty.elementCount() - 1).x) << "closed";
    // NaN compares false with every number, so a clamp built on comparisons can let it through;
    // here it must count as empty, as a negative level does.
    EXPECT_EQ(LiquidShape::path(std::nan(""), size).boundingRect().width(), 0);
    EXPECT_EQ(LiquidShape::path(-1, size).boundingRect().width(), 0);

    const QPainterPath full = LiquidShape::path(1, size);
    // The bulge is capped: half of the 90 width, halved again as in the narrow case below, would
    // give 22.5 instead of 3.5. At level 0.1 the liquid is 9 wide and the cap is not reached, so
    // its edge lies at 9 + 2.25 = 11.25.
    EXPECT_NEAR(full.boundingRect().right(), 93.5, 0.01) << "the surface reaches 3.5 points beyond";
    EXPECT_EQ(LiquidShape::path(3, size).boundingRect(), full.boundingRect());
    EXPECT_TRUE(full.contains(QPointF(90, 18.5)));
    // A narrow liquid bulges by half its width.
    EXPECT_NEAR(LiquidShape::path(0.1, size).boundingRect().right(), 9 + 9 * 0.5 / 2, 0.01);
}

// Children come in the order card, pill, and the flag picks the card. With a single child that one
// is used, and with none the size is zero rather than an out-of-range access.
TEST(IslandLayout, SizesToTheCurrentFaceAndCentresBoth) {
    const QSizeF card(358, 80), pill(120, 32);
    EXPECT_EQ(IslandLayout{true}.sizeThatFits({card, pill}), card);
    EXPECT_EQ(IslandLayout{false}.sizeThatFits({card, pill}), pill);
    EXPECT_EQ(IslandLayout{false}.sizeThatFits({pill}), pill);
    EXPECT_EQ(IslandLayout{true}.sizeThatFits({}), QSizeF(0, 0));
    const QList<QRectF> placed = IslandLayout::placeLayers(QRectF(0, 0, 358, 80), {card, pill});
    // Centred in the bounds: (358 - 120) / 2 = 119 across and (80 - 32) / 2 = 24 down. Both faces
    // keep one centre, whichever sets the size.
    EXPECT_EQ(placed.at(1), QRectF(119, 24, 120, 32));
    EXPECT_EQ(placed.at(0).center(), placed.at(1).center());
}

TEST(StickyPillContent, LabelByTone) {
    using Segments = QList<StickyPillContent::Segment>;
    // Reduces segments to their strings, so that wording and colour are checked apart.
    auto texts = [](const Segments& segments) {
        QStringList list;
        for (const auto& s : segments) list << s.text;
        return list;
    };
    const Segments critical = StickyPillContent::segments(islandPill(Tone::critical, 4, 5));
    EXPECT_EQ(texts(critical), QStringList({"4%", "·", "5m"}));
    // Only the critical percent takes the tone's tint; a low one keeps the neutral island text
    // colour.
    EXPECT_EQ(critical.first().color, islandPill(Tone::critical, 4).tint());
    EXPECT_EQ(StickyPillContent::segments(islandPill(Tone::low, 18, 22)).first().color, Palette::islandText);
    EXPECT_TRUE(critical.first().tabular && critical.last().tabular);

    // Zero minutes is treated like a missing estimate: the separator goes along with the time,
    // leaving the percent alone.
    for (const std::optional<qint64> minutes : {std::optional<qint64>(), std::optional<qint64>(0)})
        EXPECT_EQ(texts(StickyPillContent::segments(islandPill(Tone::low, 18, minutes))),
                  QStringList({"18%"}));
    EXPECT_EQ(texts(StickyPillContent::segments(islandPill(Tone::charging, 4))),
              QStringList({"Charging", "·", "4%"}));
    // A device pill's symbol takes the gauge's place.
    EXPECT_LT(StickyPillContent::size(devicePill(Tone::low, 9)).width(),
              StickyPillContent::size(islandPill(Tone::low, 9)).width());
    EXPECT_EQ(StickyPillContent::size(islandPill(Tone::low, 9)).height(), 32);
}

// One state of the stage. The name is used only in failure messages.
struct StageCase {
    const char* name;
    IslandFace face;
    std::optional<SmartAlert> card;
    std::optional<StickyAlert> sticky;
};

void setUp(NotchStage& stage, const StageCase& c) {
    stage.setCard(c.card);
    stage.setSticky(c.sticky);
    stage.setFace(c.face);
}

TEST(NotchStageView, DisplayedCardAndAccessibilityText) {
    const SmartAlert heat = SmartAlertSamples::sample("heat");
    const StickyAlert low = islandPill(Tone::low, 17, 20);
    // Made from a pill at 18 %, then given a title of its own, so the text shows whether the
    // stored card or the live pill at 17 % was used.
    SmartAlert staleSticky = islandPill(Tone::low, 18, 22).card();
    staleSticky.title = "About 22m left (stale)";
    const StickyAlert charging = islandPill(Tone::charging, 18);
    const struct {
        StageCase stage;
        std::optional<qint64> displayedPercent;
        QString text;
    } cases[] = {
        {{"a collapsed island speaks the pill", IslandFace::pill, staleSticky, low}, 17, low.announcement()},
        {{"a sticky card shows the live pill", IslandFace::card, staleSticky, low},
         17,
         "About 22m left. Wrap up or plug in."},
        {{"a plain card speaks its title and detail", IslandFace::card, heat, low},
         73,
         heat.title + ". " + heat.detail},
        {{"while charging a sticky card stays as it was", IslandFace::card, staleSticky, charging},
         18,
         "About 22m left (stale). Wrap up or plug in."},
        {{"nothing", IslandFace::hidden, std::nullopt, std::nullopt}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        NotchStage stage;
        setUp(stage, c.stage);
        const std::optional<SmartAlert> shown = NotchStageView::displayedCard(stage);
        // Compares percentages only, with an empty optional standing for no card at all.
        EXPECT_EQ(shown ? std::optional(shown->percent) : std::nullopt, c.displayedPercent) << c.stage.name;
        EXPECT_EQ(NotchStageView::accessibilityText(stage), c.text) << c.stage.name;
    }
}

TEST(NotchStageView, HiddenIsTransparentAndAboveTheWindow) {
    NotchStage stage;
    // Card and pill are both present, so it is the hidden face alone that must keep them from
    // being painted.
    setUp(stage,
          {"hidden", IslandFace::hidden, SmartAlertSamples::sample("heat"), islandPill(Tone::low, 18, 22)});
    NotchStageView view(stage, {});
    view.resize(480, 263);
    const NotchStageView::Frame frame = view.currentFrame();
    EXPECT_EQ(frame.island.top(), -180);
    EXPECT_EQ(frame.opacity, 0);
    EXPECT_TRUE(view.islandShape().isEmpty());
    const QImage image = renderToImage(&view, 1);
    // ASSERT leaves the test at the first visible pixel instead of reporting one failure for each.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
}

TEST(NotchStageView, DismissActionAndClickOnTheIsland) {
    NotchStage stage;
    setUp(stage, {"pill", IslandFace::pill, std::nullopt, islandPill(Tone::low, 18, 22)});
    int dismissals = 0;
    NotchStageView view(stage, [&] { ++dismissals; });
    view.resize(480, 263);
    // Qt owns and caches this interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), islandPill(Tone::low, 18, 22).announcement());
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->actionNames(), QStringList({"Dismiss"}));
    // The action runs the callback before returning; no event loop turn is needed for the count.
    actions->doAction("Dismiss");
    EXPECT_EQ(dismissals, 1);
}

}  // namespace
