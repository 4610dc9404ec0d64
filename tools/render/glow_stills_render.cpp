/*
 * Draws still pictures of the comet view on a stage of fixed size and writes each one as a PNG,
 * ending the process with a result line. stageConfig turns the caller's values into the view's
 * inputs, GlowStage hosts the view over a background it paints itself, and renderToImage captures
 * the two together. The two image functions differ in the preview moment they fill in: the landing
 * passes a time, the charge glow a head position, and each leaves the other empty. A stage lives
 * for one picture only.
 */
#include "tools/render/glow_stills_render.h"

#include "platform/decimal_text.h"
#include "platform/render.h"
#include "platform/scheduler.h"
#include "platform/uptime.h"
#include "tools/render/render_frame.h"
#include "ui/palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace GlowStillsRender {

namespace {

constexpr qint64 kLaps = 2;
constexpr double kSpeedScale = 1.0;

// The stage: its background drawn explicitly (black, or the grey gradient), whatever the
// application's appearance, and the comet's still over it.
class GlowStage : public QWidget {
public:
    GlowStage(const ChargeGlowView::Config& config, bool gradient) : gradient_(gradient) {
        setObjectName("glow-stage");
        resize(static_cast<int>(kStageWidth), static_cast<int>(kStageHeight));
        // The stage is passed as parent, so the view is drawn as part of it and goes when it goes.
        // The callback does nothing, as no step here follows a still.
        auto* glow = new ChargeGlowView(config, [] {}, Scheduler::main(), Uptime::system(), this);
        glow->move(0, 0);
        // A preview only measures where the comet lands; it starts no timer.
        glow->begin();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (!gradient_) {
            painter.fillRect(rect(), Palette::glowStillBackdrop);
            return;
        }
        // The gradient runs from the top left corner to the bottom right one, so it spans the
        // widget whatever its size.
        QLinearGradient light(QPointF(0, 0), QPointF(width(), height()));
        light.setColorAt(0, Palette::glowStillLightStart);
        light.setColorAt(1, Palette::glowStillLightEnd);
        painter.fillRect(rect(), light);
    }

private:
    bool gradient_;
};

QString sizeText(const QImage& image) {
    return RenderFrame::sizeText(RenderFrame::pointSize(image));
}

}  // namespace

ChargeGlowView::Config stageConfig(qint64 paletteIndex, bool backdrop, std::optional<double> previewHead,
                                   std::optional<double> previewLandingT) {
    ChargeGlowView::Config config;
    config.size = QSizeF(kStageWidth, kStageHeight);
    config.notch = kNotch;
    config.laps = kLaps;
    config.speedScale = kSpeedScale;
    config.palette = CometPalette::at(paletteIndex);
    config.backdrop = backdrop;
    config.previewHead = previewHead;
    config.previewLandingT = previewLandingT;
    return config;
}

QImage landingImage(double t) {
    // The landing is fixed to palette 0 with the backdrop input off; the black behind the comet
    // comes from the stage's own paintEvent.
    GlowStage stage(stageConfig(0, false, std::nullopt, t), false);
    return renderToImage(&stage, kScale);
}

QImage chargeGlowImage(double head, qint64 paletteIndex, bool backdrop, bool gradient) {
    GlowStage stage(stageConfig(paletteIndex, backdrop, head, std::nullopt), gradient);
    return renderToImage(&stage, kScale);
}

void renderLanding(const QString& path, double t) {
    const QImage image = landingImage(t);
    RenderFrame::finish(RenderFrame::writeRendered(
        image, path, "rendered landing(" + shortestDecimal(t) + ") " + sizeText(image) + " -> " + path,
        "landing render failed"));
}

void renderChargeGlow(const QString& path, qint64 paletteIndex, bool backdrop, bool gradient, double head) {
    const QImage image = chargeGlowImage(head, paletteIndex, backdrop, gradient);
    RenderFrame::finish(RenderFrame::writeRendered(image, path,
                                                   "rendered chargeglow " + sizeText(image) + " -> " + path,
                                                   "chargeglow render failed"));
}

}  // namespace GlowStillsRender
