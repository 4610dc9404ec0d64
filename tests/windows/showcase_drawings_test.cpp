#include "windows/showcase_drawings.h"
#include "ui/render_flags.h"

#include <gtest/gtest.h>

namespace {

using namespace SingularityPreview;

TEST(SingularityPreview, TheShowcasePreviewsGeometry) {
    EXPECT_DOUBLE_EQ(screenHeight(640), 400);
    const QRectF notch = notchRect(640, 400);
    EXPECT_NEAR(notch.width(), 71.6, 0.05);
    EXPECT_NEAR(notch.height(), 11.5, 0.05);
    EXPECT_NEAR(notch.center().x(), 320, 1e-9);
    const QRectF pixels = frameNotchPixels(640, 400);
    EXPECT_NEAR(pixels.width(), 143.2, 0.05);
    EXPECT_NEAR(pixels.height(), 22.9, 0.05);
    EXPECT_NEAR(pixels.left(), 568.4, 0.05);
    EXPECT_EQ(pixels.top(), 0);
}

TEST(SingularityPreview, TimeRepeatsEveryPeriodAndSlowFramesLowerTheRate) {
    EXPECT_DOUBLE_EQ(timeAt(0), timeAt(8.5));
    EXPECT_NEAR(timeAt(10), 1.5, 1e-12);
    EXPECT_NEAR(timeAt(17.1), 0.1, 1e-9);
    EXPECT_NEAR(nextFrameDelay(0.002), 1.0 / 30 - 0.002, 1e-12) << "30 frames a second";
    EXPECT_DOUBLE_EQ(nextFrameDelay(0.1), 0.1) << "a slow frame halves the rate";
}

TEST(SingularityPreview, TheVisibleRowsAreTheWholeFramesRows) {
    EXPECT_FALSE(renderSingularityFrame(0, 40, 1));
    EXPECT_FALSE(renderSingularityFrame(64, -1, 1));
    const std::optional<QImage> whole = renderSingularityFrame(64, 40, kStillSeconds);
    ASSERT_TRUE(whole) << "the processor renderer draws";
    EXPECT_EQ(whole->size(), QSize(128, 80));
    const std::optional<QImage> band = renderSingularityFrame(64, 40, kStillSeconds, 30);
    ASSERT_TRUE(band);
    ASSERT_EQ(band->size(), QSize(128, 30));
    EXPECT_EQ(*band, whole->copy(0, 0, 128, 30));
    bool lit = false;
    for (int y = 0; y < whole->height() && !lit; ++y)
        for (int x = 0; x < whole->width() && !lit; ++x) lit = qAlpha(whole->pixel(x, y)) > 0;
    EXPECT_TRUE(lit) << "light at the still time";
}

TEST(SingularityScreen, ShowsTheStillFrameWithoutAnimationOrWhileRendering) {
    SingularityScreen still(false);
    still.resize(64, 20);
    still.show();
    EXPECT_FALSE(still.isAnimating());
    EXPECT_DOUBLE_EQ(still.shownTime(), kStillSeconds);

    RenderFlags::assetRenderMode = true;
    SingularityScreen rendered(true);
    rendered.resize(64, 20);
    rendered.show();
    EXPECT_FALSE(rendered.isAnimating());
    EXPECT_DOUBLE_EQ(rendered.shownTime(), kStillSeconds);
    RenderFlags::assetRenderMode = false;

    SingularityScreen live(true);
    live.resize(64, 20);
    live.show();
    EXPECT_TRUE(live.isAnimating());
    live.hide();
    EXPECT_FALSE(live.isAnimating()) << "no frames while nothing shows the preview";
}

TEST(ShowcaseSketches, CometAndForecastPoints) {
    const CometSketch::Geometry comet = CometSketch::geometry(96, 52);
    EXPECT_NEAR(comet.trailStart.x(), 1.5, 1e-9);
    EXPECT_NEAR(comet.trailStart.y(), 44.2, 1e-9);
    EXPECT_EQ(comet.trailEnd, QPointF(30, 1.5));
    EXPECT_EQ(comet.notch.left(), 33);
    EXPECT_EQ(comet.notch.right(), 63);

    const ForecastSketch::Geometry forecast = ForecastSketch::geometry(170, 48);
    EXPECT_NEAR(forecast.upperGuideY, 20.8, 1e-9);
    EXPECT_NEAR(forecast.lowerGuideY, 38.4, 1e-9);
    ASSERT_EQ(forecast.history.size(), 10);
    EXPECT_NEAR(forecast.history.first().x(), 0, 1e-9);
    EXPECT_NEAR(forecast.history.first().y(), 8, 1e-9);
    EXPECT_NEAR(forecast.history.last().x(), 102, 1e-9);
    EXPECT_NEAR(forecast.history.last().y(), 22.8, 1e-9);
    EXPECT_NEAR(forecast.forecastEnd.x(), 164.9, 1e-9);
    EXPECT_NEAR(forecast.forecastEnd.y(), 38.4, 1e-9);
}

}  // namespace
