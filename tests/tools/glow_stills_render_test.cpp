/*
 * Checks the stage set up for the glow pictures and the pictures rendered from it. The first test
 * reads configuration values without drawing; the second renders three stills and samples pixels
 * for size, opacity, background and the presence of light.
 */
#include "tools/render/glow_stills_render.h"

#include <gtest/gtest.h>

namespace {

TEST(GlowStage, PaletteIndexClampedAndStageFixed) {
    const QList<CometPalette>& presets = CometPalette::all();
    struct Case {
        qint64 index;
        CometPalette expected;
    };
    // An index past either end takes the nearest preset: 9 gives the last and -3 the first.
    const Case cases[] = {{0, presets.first()}, {3, presets[3]}, {9, presets.last()}, {-3, presets.first()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GlowStillsRender::stageConfig(c.index, false, 0.46, std::nullopt).palette, c.expected);
    }
    const ChargeGlowView::Config config = GlowStillsRender::stageConfig(0, true, std::nullopt, 0.4);
    EXPECT_EQ(config.size, QSizeF(1000, 650));
    // Centred on the stage: 430 + 140 / 2 = 500, half of 1000.
    EXPECT_EQ(config.notch, QRectF(430, 0, 140, 34));
    EXPECT_EQ(config.laps, 2);
    EXPECT_EQ(config.speedScale, 1.0);
    EXPECT_TRUE(config.backdrop);
    EXPECT_FALSE(config.previewHead);
    EXPECT_EQ(config.previewLandingT, 0.4);
}

// The number of pixels of a picture brighter than `level` on any channel.
int litPixels(const QImage& image, int level) {
    int lit = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > level || qGreen(p) > level || qBlue(p) > level) ++lit;
        }
    }
    return lit;
}

TEST(GlowStills, TwoThousandPixelsWideOnTheirOwnBackground) {
    const QImage landing = GlowStillsRender::landingImage(0.4);
    const QImage comet = GlowStillsRender::chargeGlowImage(0.46, 0, false, false);
    const QImage light = GlowStillsRender::chargeGlowImage(0.46, 2, true, true);
    for (const QImage& image : {landing, comet, light}) {
        // Twice the 1000 x 650 stage in each direction.
        EXPECT_EQ(image.size(), QSize(2000, 1300));
        EXPECT_EQ(qAlpha(image.pixel(1000, 1299)), 255);
    }
    // Black backgrounds with the light drawn on them; the grey gradient from light to darker.
    EXPECT_EQ(landing.pixel(1000, 1299), qRgb(0, 0, 0));
    EXPECT_EQ(comet.pixel(1000, 1299), qRgb(0, 0, 0));
    EXPECT_GT(litPixels(landing, 40), 100);
    EXPECT_GT(litPixels(comet, 40), 100);
    EXPECT_GT(qGray(light.pixel(1, 1)), qGray(light.pixel(1998, 1298)));
}

}  // namespace
