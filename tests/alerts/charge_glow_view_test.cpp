/*
 * Checks ChargeGlowView and CometPath in three ways: timing, geometry and colour as plain values,
 * and drawn pixels. A Stage supplies hand-driven time and counts finish callbacks, so nothing
 * moves until a test calls advance on its scheduler. Moments are then read straight from the view
 * with momentAt, which takes seconds since the start and needs no advancing. The render tests also
 * write PNGs under the build directory, but their checks read the still in memory, never the
 * files.
 */
#include "alerts/charge_glow_view.h"
#include "platform/clock.h"
#include "platform/manual_scheduler.h"
#include "platform/render.h"
#include "platform/uptime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include <cmath>
#include "test_paths.h"

namespace {

// The render tools' stage: a 1000 × 650 screen with a 140 × 34 notch in the middle of its top.
const QSizeF kStage(1000, 650);
const QRectF kNotch(430, 0, 140, 34);

// Member order matters: the scheduler is built from the clock and the uptime, so both must be
// declared before it. Views hold a callback that captures this Stage, so a Stage must outlive its
// views and stay where it is; the tests declare it first for that reason.
struct Stage {
    ManualClock clock;
    ManualUptime uptime{20};
    ManualScheduler scheduler{clock, uptime};
    int finished = 0;

    std::unique_ptr<ChargeGlowView> view(ChargeGlowView::Config config) {
        return std::make_unique<ChargeGlowView>(
            config, [this] { finished += 1; }, scheduler, uptime);
    }
    // Passing std::nullopt gives a screen without a notch. Palette 0 is the one RampAndBlend
    // compares against, so the two must change together.
    static ChargeGlowView::Config config(std::optional<QRectF> notch = kNotch) {
        ChargeGlowView::Config c;
        c.size = kStage;
        c.notch = notch;
        c.palette = CometPalette::at(0);
        return c;
    }
};

// Lap counts are held to 1 through 3: 0 laps takes the 2.2 s of one lap, and 5 laps the same 4.0 s
// base as 3. Speed multiplies the time, so a larger value is slower: 2 laps at 0.72 take 3.1 ×
// 0.72 = 2.232 s.
TEST(ChargeGlowView, TravelAndFinishTimes) {
    struct Case {
        qint64 laps;
        double speed;
        double travel;
    } cases[] = {{2, 1, 3.1}, {1, 1, 2.2},           {0, 1, 2.2},
                 {5, 1, 4.0}, {3, 1.55, 4.0 * 1.55}, {2, 0.72, 3.1 * 0.72}};
    for (const Case& c : cases)
        EXPECT_NEAR(ChargeGlowView::travelSeconds(c.laps, c.speed), c.travel, 1e-9)
            << c.laps << " " << c.speed;

    Stage stage;
    auto view = stage.view(Stage::config());
    EXPECT_NEAR(view->finishSeconds(), 4.2, 1e-9);
    view->begin();
    ASSERT_TRUE(view->isRunning());
    // The finish is due at 4.2 s. This stops 0.01 s short of it, and the next advance reaches 4.21
    // s, so the pair brackets the moment without relying on an exact hit.
    stage.scheduler.advance(4.19);
    EXPECT_EQ(stage.finished, 0);
    stage.scheduler.advance(0.02);
    EXPECT_EQ(stage.finished, 1);
    EXPECT_FALSE(view->isRunning());  // no frame timer after the finish
    // Ten more seconds would expose a second callback or a repeating timer that was left
    // registered.
    stage.scheduler.advance(10);
    EXPECT_EQ(stage.finished, 1);
    EXPECT_TRUE(stage.scheduler.repeatingIntervals().empty());
}

TEST(ChargeGlowView, TrailGrowsFromAPointAndCollapsesOnTheLandingPoint) {
    Stage stage;
    auto view = stage.view(Stage::config());
    view->begin();
    const double landing = view->landingF();
    const double travel = view->travelSeconds();

    const auto start = view->momentAt(0).comet;
    ASSERT_TRUE(start);
    // The trail has a floor of 0.0001 instead of reaching 0, at the start and again on landing, so
    // these compare with the floor exactly.
    EXPECT_EQ(start->trail, 0.0001);
    EXPECT_EQ(start->head, 0);

    // Early on the trail is as long as the run so far, up to 0.17 of the path.
    double longest = 0;
    // Only the first half of the travel is sampled, well before the final shrinking begins. The
    // exact comparison after the loop works because the trail is capped at 0.17, not merely close
    // to it.
    for (double e = 0.01; e < travel * 0.5; e += 0.01) {
        const auto comet = view->momentAt(e).comet;
        ASSERT_TRUE(comet);
        longest = std::max(longest, comet->trail);
        EXPECT_LE(comet->trail, 0.17 + 1e-12);
    }
    EXPECT_EQ(longest, 0.17);

    // It lands exactly on the landing fraction, the trail shrunk to nothing.
    const auto end = view->momentAt(travel).comet;
    ASSERT_TRUE(end);
    EXPECT_NEAR(end->head, landing, 1e-9);
    EXPECT_EQ(end->trail, 0.0001);
    // Over the last 0.3 laps it shrinks linearly: a moment 0.15 before the end has half.
    double low = 0, high = travel;
    // Bisects for the time at which the comet is 0.15 laps short of its end. The head is only a
    // fraction of a lap, so the whole laps are added back before comparing with 2 + landing. Sixty
    // halvings of a few seconds go below the resolution of a double. There 0.15 of the last 0.3
    // laps remain, so the trail is 0.17 × 0.5 = 0.085.
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        const auto comet = view->momentAt(mid).comet;
        const double run = std::floor(2 + landing) + comet->head;  // the last lap's run
        (run < 2 + landing - 0.15 ? low : high) = mid;
    }
    EXPECT_NEAR(view->momentAt(low).comet->trail, 0.17 * 0.5, 1e-6);

    // At exactly the travel time the comet still exists; after it, only the landing progress does.
    // That progress is 0.5 after 0.45 s and stays at 1 once complete, so asking 3 s late is still
    // valid.
    const auto landed = view->momentAt(travel + 0.45);
    EXPECT_FALSE(landed.comet);
    ASSERT_TRUE(landed.landing);
    EXPECT_NEAR(*landed.landing, 0.5, 1e-9);
    EXPECT_EQ(*view->momentAt(travel + 3).landing, 1);
}

// The notch spans 430 to 570, so its middle is x = 500, the same as the middle of the stage. Both
// cases therefore expect the same x and differ only in y.
TEST(ChargeGlowView, LandingFractionMeetsTheNotchOrTheTopMiddle) {
    Stage stage;
    auto notched = stage.view(Stage::config());
    const CometPath path = notched->edgePath();
    const QPointF onNotch = path.pointAt(notched->landingFraction());
    EXPECT_NEAR(onNotch.x(), 500, 0.1);
    EXPECT_NEAR(onNotch.y(), 34 + 3, 0.1);  // the notch's bottom, inset 3

    auto plain = stage.view(Stage::config(std::nullopt));
    const QPointF onTop = plain->edgePath().pointAt(plain->landingFraction());
    EXPECT_NEAR(onTop.x(), 500, 0.1);
    EXPECT_NEAR(onTop.y(), 3, 0.1);
    // The notched path goes down one wall and up the other. Each is about 34 high, so 2 × 20 is a
    // loose lower bound.
    EXPECT_GT(path.length(), plain->edgePath().length() + 2 * 20);  // the notch's walls
}

TEST(CometPath, PiecesWrapRoundTheStart) {
    const CometPath path = CometPath::edge(kStage, std::nullopt, 3, 12);
    const QPointF start = path.points().front();
    EXPECT_EQ(start, QPointF(3, 650 - 3 - 12));
    EXPECT_EQ(path.points().back(), start);  // closed

    // Fractions below 0 count back from the end: −0.05 means 0.95. This range crosses the start,
    // so it comes back as two polygons, 0.95 to 1 and 0 to 0.02, instead of one line that jumps.
    // The range from −0.1 to −0.05 lies wholly before the start and stays in one piece.
    const QList<QPolygonF> wrapped = path.piece(-0.05, 0.02);
    ASSERT_EQ(wrapped.size(), 2);
    EXPECT_EQ(wrapped[0].back(), start);   // the path's end…
    EXPECT_EQ(wrapped[1].front(), start);  // …joined to its beginning
    EXPECT_NEAR(wrapped[1].back().y(), path.pointAt(0.02).y(), 1e-9);
    const QList<QPolygonF> before = path.piece(-0.1, -0.05);
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before[0].front(), path.pointAt(0.9));
    EXPECT_EQ(before[0].back(), path.pointAt(0.95));
    EXPECT_EQ(path.piece(0.2, 0.3).size(), 1);
    // A range of no length gives no polygons, and a notch of zero width is treated like no notch
    // at all.
    EXPECT_TRUE(path.piece(0.3, 0.3).isEmpty());
    EXPECT_TRUE(CometPath::notchOutline(std::nullopt, 3).isEmpty());
    EXPECT_TRUE(CometPath::notchOutline(QRectF(10, 0, 0, 30), 3).isEmpty());
}

TEST(ChargeGlowView, RampAndBlend) {
    Stage stage;
    auto view = stage.view(Stage::config());
    const CometPalette& green = CometPalette::at(0);
    EXPECT_EQ(view->rampColor(0), QColor(Qt::white));
    // The tolerance is just above half an 8-bit step (1 / 510 ≈ 0.00196), so a colour rounded to 8
    // bits still matches its palette entry.
    auto near = [](const QColor& c, const P3Color& p) {
        return std::abs(c.redF() - p.red) < 0.002 && std::abs(c.greenF() - p.green) < 0.002 &&
               std::abs(c.blueF() - p.blue) < 0.002;
    };
    EXPECT_TRUE(near(view->rampColor(0.07), green.bright));
    EXPECT_TRUE(near(view->rampColor(0.42), green.brand));
    EXPECT_TRUE(near(view->rampColor(1), green.deep));
    // The blend fraction is clamped: 2 acts as 1 and −1 as 0.
    EXPECT_EQ(ChargeGlowView::blend(Qt::black, Qt::white, 2), QColor(Qt::white));
    EXPECT_EQ(ChargeGlowView::blend(Qt::black, Qt::white, -1), QColor(Qt::black));
}

// Pixels that are dark but not transparent: the backdrop's black strokes.
int darkPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); y += 2) {
        // Reading a row as QRgb needs an image with 32-bit ARGB pixels.
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2) {
            const int alpha = qAlpha(row[x]);
            const int light = std::max({qRed(row[x]), qGreen(row[x]), qBlue(row[x])});
            // The limit scales with alpha: at alpha 200 a pixel counts when its brightest channel
            // is below 50. Pixels of alpha 60 or less are too faint to count.
            if (alpha > 60 && light < alpha / 4) ++count;
        }
    }
    return count;
}

QImage onDark(const QImage& still) {
    QImage sheet(still.size(), QImage::Format_ARGB32_Premultiplied);
    // Without the same pixel ratio, a still made at scale 2 would be drawn at half size in the
    // sheet's top left corner.
    sheet.setDevicePixelRatio(still.devicePixelRatio());
    sheet.fill(QColor(40, 44, 52));
    QPainter painter(&sheet);
    painter.drawImage(0, 0, still);
    return sheet;
}

TEST(ChargeGlowViewRender, StillsOnTheRenderStage) {
    Stage stage;
    const QString out = QDir(testpaths::buildDir()).filePath("charge-glow");
    QDir().mkpath(out);

    ChargeGlowView::Config head = Stage::config();
    head.previewHead = 0.46;
    auto comet = stage.view(head);
    comet->begin();
    EXPECT_FALSE(comet->isRunning());  // a still never runs
    const QImage headStill = comet->still(2);
    ASSERT_EQ(headStill.size(), QSize(2000, 1300));
    writePng(onDark(headStill), out + "/comet-head-0.46@2x.png");
    // The head at 0.46 of the path: on the right edge, below its top corner; white-hot there.
    const QPointF at = comet->edgePath().pointAt(0.46) * 2;
    EXPECT_GT(qAlpha(headStill.pixel(at.toPoint())), 200);
    EXPECT_EQ(qAlpha(headStill.pixel(1000, 650)), 0);  // the middle of the screen stays clear
    EXPECT_GT(darkPixels(headStill), 100);

    // Only the backdrop differs from the still above, so the dark pixels counted there must come
    // from it.
    head.backdrop = false;
    const QImage noBackdrop = stage.view(head)->still(2);
    EXPECT_EQ(darkPixels(noBackdrop), 0);

    ChargeGlowView::Config landing = Stage::config();
    landing.previewLandingT = 0.4;
    const QImage landingStill = stage.view(landing)->still(2);
    writePng(onDark(landingStill), out + "/comet-landing-0.4@2x.png");
    // The bloom lights the notch's outline and its halo; the far corner stays clear.
    EXPECT_GT(qAlpha(landingStill.pixel(1000, 2 * (34 + 3))), 200);
    EXPECT_GT(qAlpha(landingStill.pixel(2 * 430, 2 * 20)), 100);
    EXPECT_EQ(qAlpha(landingStill.pixel(1990, 1290)), 0);
}

TEST(ChargeGlowViewRender, RunningFrames) {
    Stage stage;
    auto view = stage.view(Stage::config());
    view->begin();
    const QString out = QDir(testpaths::buildDir()).filePath("charge-glow");
    QDir().mkpath(out);
    for (double e : {0.8, 3.3}) {
        // advance takes a step, not a target time, so the time already elapsed is subtracted:
        // first 0.8 s, then about 2.5 s. Both moments come before the finish at 4.2 s.
        stage.scheduler.advance(e - view->elapsed());
        const QImage frame = view->still(1);
        writePng(onDark(frame), out + QString("/comet-drawn-%1s.png").arg(e));
        int lit = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); x += 3) lit += qAlpha(frame.pixel(x, y)) > 40 ? 1 : 0;
        EXPECT_GT(lit, 50) << e;
    }
}

}  // namespace
