/*
 * Renders small charge animation frames on the CPU and judges them by their bytes. uniforms()
 * turns a style, a time and an island into the renderer's input, render() draws one frame from it,
 * and totals() sums colour and alpha separately over an area. The two sums are kept apart because
 * light is additive: a pixel can carry colour while its alpha is 0. Tests that need an unusual
 * case change single fields of the uniforms before rendering.
 */
#include "alerts/charge_renderer.h"
#include "alerts/charge_geometry.h"
#include "alerts/charge_timing.h"
#include "alerts/comet_palette.h"
#include "test_support.h"

#include <QColorSpace>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stop_token>

namespace {

using ChargeAnimationStyles::timing;

// The default notch in uniforms() is centred on this width: 166 + 100 / 2 = 216 = 432 / 2. The
// mirror test depends on that symmetry, so change the two together.
constexpr int kScreenWidth = 432;
constexpr int kScreenHeight = 279;

// The island is worked out for the screen size above, so a test that later replaces res keeps the
// old island. A side of −1 puts the charger on the left. The shade is not set here and keeps its
// default.
ChargeUniforms uniforms(ChargeAnimationStyle style, float t, std::optional<QRectF> notch = QRectF(166, 0, 100, 16),
                        bool drawnPill = false) {
    const ChargeGeometry::Island island =
        ChargeGeometry::island(notch, drawnPill, kScreenWidth, kScreenHeight);
    const CometPalette& palette = CometPalette::at(style == ChargeAnimationStyle::comet ? 0 : 3);
    const ChargeAnimationStyles::Timing times = timing(style, 1, 1.0);
    ChargeUniforms u;
    u.res = {kScreenWidth, kScreenHeight};
    u.t = t;
    u.setIsland(island);
    u.side = -1;
    u.b = 0.58f;
    u.setPalette(palette);
    u.setTiming(times);
    return u;
}

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. A missing
// frame is therefore reported, and the caller goes on with a null image.
QImage render(ChargeAnimationStyle style, const ChargeUniforms& u, int threads = 0) {
    const std::optional<QImage> frame = ChargeRenderer(ChargeRenderer::Backend::cpu, threads).render(style, u);
    EXPECT_TRUE(frame);
    return frame.value_or(QImage());
}

struct Totals {
    qint64 light = 0;
    qint64 alpha = 0;
};

// A null area means the whole frame. Any other area must lie inside the frame, as it is not
// clipped. The loops include bottom() and right() because QRect defines them as the last row and
// column, not one past them.
Totals totals(const QImage& frame, QRect area = {}) {
    if (area.isNull()) area = frame.rect();
    Totals sum;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const uchar* p = frame.constScanLine(y) + 4 * x;
            sum.light += p[0] + p[1] + p[2];
            sum.alpha += p[3];
        }
    return sum;
}

TEST(ChargeRendererTest, FramesAreRgbaPremultipliedInDisplayP3) {
    const QImage frame = render(ChargeAnimationStyle::singularity, uniforms(ChargeAnimationStyle::singularity, 2));
    EXPECT_EQ(frame.size(), QSize(kScreenWidth, kScreenHeight));
    EXPECT_EQ(frame.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(frame.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(frame.bytesPerLine(), kScreenWidth * 4) << "rows follow each other without padding";
}

// A frame drawn on one thread is the reference. Comparing exact bytes means that no pixel may
// depend on how the work is divided.
TEST(ChargeRendererTest, TheSameBytesWhateverTheThreads) {
    for (ChargeAnimationStyle style : ChargeAnimationStyles::all()) {
        const ChargeUniforms u = uniforms(style, 1.2f);
        const QImage alone = render(style, u, 1);
        EXPECT_EQ(render(style, u, 3), alone) << ChargeAnimationStyles::caseName(style).toStdString();
        EXPECT_EQ(render(style, u, 8), alone) << ChargeAnimationStyles::caseName(style).toStdString();
    }
}

TEST(ChargeRendererTest, NoRendererNoFrame) {
    const ChargeRenderer none(ChargeRenderer::Backend::none);
    EXPECT_FALSE(none.isAvailable());
    EXPECT_FALSE(none.render(ChargeAnimationStyle::comet, uniforms(ChargeAnimationStyle::comet, 1)));
    EXPECT_EQ(ChargeRenderer::backendNamed("none"), ChargeRenderer::Backend::none);
    EXPECT_EQ(ChargeRenderer::backendNamed("cpu"), ChargeRenderer::Backend::cpu);
    EXPECT_EQ(ChargeRenderer::backendNamed(""), ChargeRenderer::Backend::cpu);
}

TEST(ChargeRendererTest, AFrameAskedToStopGivesNone) {
    const ChargeUniforms u = uniforms(ChargeAnimationStyle::comet, 1.2f);
    for (int threads : {1, 3}) {
        const ChargeRenderer renderer(ChargeRenderer::Backend::cpu, threads);
        // The first render shows that a token alone does not prevent a frame. A stop request
        // cannot be withdrawn, so the second render with the same source must give none, on one
        // thread or several.
        std::stop_source stop;
        EXPECT_TRUE(renderer.render(ChargeAnimationStyle::comet, u, std::nullopt, stop.get_token())) << threads;
        stop.request_stop();
        EXPECT_FALSE(renderer.render(ChargeAnimationStyle::comet, u, std::nullopt, stop.get_token())) << threads;
    }
}

TEST(ChargeRendererTest, SizesThatCannotBeDrawn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vec2 res;
        std::optional<QSize> size;
    };
    // Fractions are cut off, so 432.9 becomes 432 and 0.5 becomes 0, which is refused. A side may
    // reach 32768, but the area is limited too: 16384 × 16384 is accepted, while 20000 × 20000 is
    // refused although each side would pass. NaN, infinity and 1e30 have to be turned away before
    // any conversion to int, which is undefined for them.
    const Case cases[] = {
        {{864, 558}, QSize(864, 558)},   {{432.9f, 279.2f}, QSize(432, 279)}, {{1, 1}, QSize(1, 1)},
        {{0, 0}, std::nullopt},          {{0, 558}, std::nullopt},           {{864, -1}, std::nullopt},
        {{0.5f, 558}, std::nullopt},     {{nan, 558}, std::nullopt},         {{864, inf}, std::nullopt},
        {{1e30f, 1e30f}, std::nullopt},  {{32768, 1}, QSize(32768, 1)},      {{40000, 1}, std::nullopt},
        {{20000, 20000}, std::nullopt},  {{16384, 16384}, QSize(16384, 16384)},
    };
    for (const Case& c : cases) EXPECT_EQ(ChargeRenderer::frameSize(c.res), c.size) << c.res.x << " x " << c.res.y;
    // render applies the same rule: a size that cannot be drawn gives no frame instead of an empty
    // image.
    ChargeUniforms u = uniforms(ChargeAnimationStyle::comet, 1);
    u.res = {0, 0};
    EXPECT_FALSE(ChargeRenderer(ChargeRenderer::Backend::cpu).render(ChargeAnimationStyle::comet, u));
}

// Only the resolution shrinks; the island still belongs to the 432 × 279 screen. The test
// therefore asks only that a frame comes back, not what is in it.
TEST(ChargeRendererTest, TinyFramesStillRender) {
    for (ChargeAnimationStyle style : ChargeAnimationStyles::all())
        for (const QSize size : {QSize(1, 1), QSize(2, 50), QSize(50, 2)}) {
            ChargeUniforms u = uniforms(style, 2);
            u.res = {float(size.width()), float(size.height())};
            EXPECT_TRUE(ChargeRenderer(ChargeRenderer::Backend::cpu, 1).render(style, u));
        }
}

// Without the backdrop the comet leaves every pixel's alpha at 0 through its whole run, its
// light showing only as colour.
TEST(ChargeRendererTest, CometWithoutBackdropDrawsNoDarkness) {
    for (float t : {0.0f, 0.5f, 1.0f, 2.0f, 2.69f, 3.0f, 4.5f, 6.0f}) {
        ChargeUniforms u = uniforms(ChargeAnimationStyle::comet, t);
        u.shade = 0;
        const Totals sum = totals(render(ChargeAnimationStyle::comet, u));
        // Bytes cannot be negative, so nothing cancels out and a sum of 0 proves that every alpha
        // byte is 0.
        EXPECT_EQ(sum.alpha, 0) << t;
        EXPECT_GT(sum.light, 0) << t;
    }
}

// Light and alpha must both be 0 in the last frame, so that taking it off the screen makes no
// visible jump. The comet's end is read from its timing, while the singularity is checked at a
// fixed 7.3 s.
TEST(ChargeRendererTest, NothingIsLeftWhenTheAnimationEnds) {
    const ChargeUniforms comet = uniforms(ChargeAnimationStyle::comet, float(timing(ChargeAnimationStyle::comet, 1, 1.0).duration));
    const Totals cometEnd = totals(render(ChargeAnimationStyle::comet, comet));
    EXPECT_EQ(cometEnd.light, 0);
    EXPECT_EQ(cometEnd.alpha, 0);
    const Totals singularityEnd =
        totals(render(ChargeAnimationStyle::singularity, uniforms(ChargeAnimationStyle::singularity, 7.3f)));
    EXPECT_EQ(singularityEnd.light, 0);
    EXPECT_EQ(singularityEnd.alpha, 0);
}

// The singularity ends on the island, whichever island it is: its body is painted opaque, with
// light gathered just outside it.
TEST(ChargeRendererTest, SingularityGathersOnEveryIsland) {
    struct Case {
        const char* name;
        std::optional<QRectF> notch;
        bool drawnPill;
        QPoint inside;  // a pixel inside the island
    };
    // Each point lies on the middle column, x = 216. For the pill, which covers rows 6 to 23, row
    // 15 is halfway down.
    const Case cases[] = {
        {"hanging notch", QRectF(166, 0, 100, 16), false, {216, 3}},
        {"drawn pill", QRectF(176, 6, 80, 18), true, {216, 15}},
        {"fallback", std::nullopt, false, {216, 8}},
    };
    for (const Case& c : cases) {
        const QImage frame = render(ChargeAnimationStyle::singularity,
                                    uniforms(ChargeAnimationStyle::singularity, 3, c.notch, c.drawnPill));
        const uchar* body = frame.constScanLine(c.inside.y()) + 4 * c.inside.x();
        EXPECT_EQ(body[3], 255) << c.name;
        EXPECT_EQ(body[0] + body[1] + body[2], 0) << c.name << ": no light inside the island";
        // This area reaches 30 px past the default notch on both sides and down to row 49. The
        // body itself is black, so the light counted here has to come from around it.
        EXPECT_GT(totals(frame, QRect(136, 0, 160, 50)).light, 5000) << c.name;
        EXPECT_EQ(totals(frame, QRect(0, 150, kScreenWidth, 129)).light, 0)
            << c.name << ": the lower half stays dark";
    }
}

// A charger on the right mirrors the light of both styles.
TEST(ChargeRendererTest, TheChargerSideMirrorsTheLight) {
    for (ChargeAnimationStyle style : ChargeAnimationStyles::all()) {
        ChargeUniforms left = uniforms(style, 0.8f);
        ChargeUniforms right = left;
        right.side = 1;
        const QImage leftFrame = render(style, left);
        // Only the side differs between the two inputs, and the flip is left to right. The match
        // is exact to the byte, so pixel positions must be symmetric about the middle of the
        // frame.
        EXPECT_EQ(render(style, right), leftFrame.mirrored(true, false)) << ChargeAnimationStyles::caseName(style).toStdString();
        EXPECT_GT(totals(leftFrame, QRect(0, 0, kScreenWidth / 2, kScreenHeight)).light, 0);
    }
    const QImage singularity = render(ChargeAnimationStyle::singularity, uniforms(ChargeAnimationStyle::singularity, 0.8f));
    EXPECT_EQ(totals(singularity, QRect(kScreenWidth / 2, 0, kScreenWidth / 2, kScreenHeight)).light, 0)
        << "it starts on one side";
}

// Before it lands the comet lights only the band along the frame's edge.
TEST(ChargeRendererTest, TheCometRunsAlongTheEdge) {
    for (float t : {0.3f, 1.0f, 1.8f, 2.5f}) {
        const QImage frame = render(ChargeAnimationStyle::comet, uniforms(ChargeAnimationStyle::comet, t));
        EXPECT_GT(totals(frame).light, 2000) << t;
        // The rectangle leaves out a band 60 px wide on all four sides: it covers columns 60 to
        // 371 and rows 60 to 218. The total above makes sure that the frame is not simply dark.
        EXPECT_EQ(totals(frame, QRect(60, 60, kScreenWidth - 120, kScreenHeight - 120)).light, 0) << t;
    }
}

}  // namespace
