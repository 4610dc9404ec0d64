#include "alerts/island_animation.h"
#include "alerts/notch_island_surface.h"
#include "alerts/notch_stage_view.h"
#include "alerts/smart_alert_content.h"
#include "alerts/smart_alert_samples.h"
#include "alerts/smart_alert_view.h"
#include "alerts/sticky_pill_content.h"
#include "approved_image.h"
#include "platform/render.h"
#include "ui/palette.h"

#include <gtest/gtest.h>

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QPainter>

#include <cmath>
#include "test_paths.h"

namespace {

using Tone = StickyAlert::Tone;
constexpr double kRenderScale = 3;

void keep(const QImage& image, const QString& name) {
    writePng(image, testpaths::buildDir() + "/island/" + name + ".png");
    expectMatchesApproved(image, "island/" + name);
}

QColor at(const QImage& image, const QPointF& point) {
    return QColor::fromRgba(image.pixel((point * kRenderScale).toPoint()));
}

// How far apart two colours are, 0-255 per channel at most.
// The animations' clock while it lives: time moves only when the test steps it, so an animation
// is drawn at the same moments however long each drawing takes.
class SteppedAnimationClock : public QAnimationDriver {
public:
    SteppedAnimationClock() { install(); }
    ~SteppedAnimationClock() override { uninstall(); }
    void step(qint64 milliseconds) {
        elapsed_ += milliseconds;
        advanceAnimation();
    }
    qint64 elapsed() const override { return elapsed_; }

protected:
    // Time counts from each start: the animations' own clock adds it to where it stood then.
    void start() override {
        elapsed_ = 0;
        QAnimationDriver::start();
    }

private:
    qint64 elapsed_ = 0;
};

int distance(const QColor& a, const QColor& b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

TEST(IslandRender, CardsWithTheirTintAndLiquid) {
    const QStringList names = {"low",  "heat",  "critical", "device",    "device-critical",
                               "full", "sleep", "health",   "wideawake", "charge"};
    const SmartAlertContentMetrics m;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const SmartAlert alert = SmartAlertSamples::sample(name);
        SmartAlertView view(alert, 1);
        const QImage image = renderToImage(&view, kRenderScale);
        keep(image, "card-" + name);

        const SmartAlertContent::Layout layout = SmartAlertContent::layOut(alert);
        const QPointF tile = view.cardRect().topLeft() + layout.tile.topLeft();
        const QRectF inner(tile + QPointF(m.liquidInset, m.liquidInset),
                           m.tileBody - QSizeF(2 * m.liquidInset, 2 * m.liquidInset));
        // The liquid is the tint a little below its top, left of the label.
        const double level = SmartAlertContent::liquidLevel(alert.percent, 1) * inner.width();
        const double probeY = inner.top() + 4;
        if (level > 5) {
            EXPECT_LT(distance(at(image, QPointF(inner.left() + 4, inner.center().y())), Palette::alertTint(alert)), 48);
        }
        // Its surface lies at the level: the last tinted pixel along a row near the top.
        double edge = inner.left();
        for (double x = inner.left(); x < inner.right(); x += 1 / kRenderScale) {
            if (distance(at(image, QPointF(x, probeY)), Palette::alertTint(alert)) < 90) edge = x;
        }
        EXPECT_NEAR(edge - inner.left(), std::max(level, 0.0), 3.0);

        // The rounded card is opaque; its corners outside the rounding hold only the soft shadow.
        const QRectF card = view.cardRect();
        EXPECT_EQ(qAlpha(at(image, card.center()).rgba()), 255);
        EXPECT_LT(qAlpha(at(image, card.topLeft() + QPointF(2, 2)).rgba()), 128) << "top-left corner";
        EXPECT_LT(qAlpha(at(image, card.topRight() + QPointF(-2, 2)).rgba()), 128) << "top-right corner";
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the picture's corner stays clear";
    }
}

QImage pillImage(const StickyAlert& sticky) {
    const QSizeF size = StickyPillContent::size(sticky);
    QImage image((size * kRenderScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kRenderScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    NotchIslandSurface::paint(painter, QRectF(QPointF(), size), NotchStageMetrics().pillCornerRadius);
    StickyPillContent::paint(painter, QRectF(QPointF(), size), sticky);
    painter.end();
    return image;
}

TEST(IslandRender, Pills) {
    const struct {
        const char* name;
        StickyAlert sticky;
    } pills[] = {
        {"low", {Tone::low, 18, 22, "About 22m left", "d", std::nullopt, std::nullopt}},
        {"critical", {Tone::critical, 4, 5, "4% — plug in now", "d", std::nullopt, std::nullopt}},
        {"charging", {Tone::charging, 4, std::nullopt, "Charging", "", std::nullopt, std::nullopt}},
        {"device",
         {Tone::low, 9, std::nullopt, "AirPods Pro at 9%", "", QString("airpods:P"), QString("airpods.pro")}},
    };
    for (const auto& p : pills) {
        SCOPED_TRACE(p.name);
        const QImage image = pillImage(p.sticky);
        keep(image, QString("pill-") + p.name);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "outside the rounded shape";
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, 1)), 255) << "inside it";
    }
}

TEST(IslandRender, Stage) {
    const StickyAlert low{
        Tone::low, 18, 22, "About 22m left", "Chrome is the heaviest right now.", std::nullopt, std::nullopt};
    const struct {
        const char* name;
        IslandFace face;
    } faces[] = {{"card", IslandFace::card}, {"pill", IslandFace::pill}, {"hidden", IslandFace::hidden}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.name);
        NotchStage stage;
        stage.setRestInset(43);
        stage.setCard(low.card());
        stage.setSticky(low);
        stage.setFace(f.face);
        NotchStageView view(stage, {});
        view.resize(480, 263);
        const QImage image = renderToImage(&view, kRenderScale);
        keep(image, QString("stage-") + f.name);

        const NotchStageView::Frame frame = view.currentFrame();
        bool anyPainted = false;
        for (int y = 0; y < image.height() && !anyPainted; y += 3)
            for (int x = 0; x < image.width() && !anyPainted; x += 3)
                anyPainted = qAlpha(image.pixel(x, y)) > 0;
        if (f.face == IslandFace::hidden) {
            EXPECT_FALSE(anyPainted) << "a hidden stage is fully transparent";
            continue;
        }
        EXPECT_EQ(frame.island.top(), 43);
        EXPECT_EQ(frame.island.center().x(), 240);
        EXPECT_EQ(qAlpha(at(image, frame.island.center()).rgba()), 255);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the window's corner stays clear";
    }
}

// The island keeps pictures of what stays the same while it moves (its shadows, the percent's
// shadow, the liquid's glow) and steps the liquid in whole pixels: a card that dropped in with its
// liquid rising, drawn at each step on the way, ends up looking as one drawn at rest.
TEST(IslandRender, ACardThatDroppedInLooksLikeOneDrawnAtRest) {
    const StickyAlert low{
        Tone::low, 18, 22, "About 22m left", "Chrome is the heaviest right now.", std::nullopt, std::nullopt};
    NotchStage stage;
    stage.setRestInset(43);
    stage.setCard(low.card());
    stage.setSticky(low);
    stage.setFace(IslandFace::hidden);
    stage.setFill(0);
    NotchStageView view(stage, {});
    view.resize(480, 263);
    view.setAnimated(true);
    // A drawing every 60th of a second of the animations' time (the liquid's delayed start is a
    // timer of its own).
    SteppedAnimationClock clock;
    stage.setFace(IslandFace::card, IslandAnimations::face(false));
    stage.setFill(1, IslandAnimations::fillRise());

    // Ten seconds of the animations' time at most, however slow the drawing.
    constexpr int kMostFrames = 600;
    QList<double> tops;
    while (tops.size() < kMostFrames && view.presentation() != NotchStageView::target(stage)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clock.step(1000 / 60);
        (void)renderToImage(&view, kRenderScale);
        tops << view.currentFrame().island.top();
    }
    ASSERT_EQ(view.presentation(), NotchStageView::target(stage)) << "the animations ended";
    ASSERT_GT(tops.size(), 5) << "drawn on the way";
    for (const double top : tops.mid(0, tops.size() - 1))
        EXPECT_EQ(top, std::round(top)) << "moving in whole points";
    keep(renderToImage(&view, kRenderScale), "stage-card");
}

}  // namespace
