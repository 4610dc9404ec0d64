#pragma once

#include "alerts/charge_geometry.h"
#include "alerts/charge_label.h"
#include "alerts/charge_uniforms.h"
#include "platform/scheduler.h"
#include "settings/charge_animation_style.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class ChargeRenderer;
class Uptime;

// The charge animation playing live: a full-screen view that a frame timer steps, whose frames the
// renderer draws off the main thread, and the two label texts beside the island.
//
// A step never waits for a frame: while one renders, later steps only move the time and the
// labels, so a slow frame costs frames, never the timing, and the play ends when its duration is
// reached whether or not anything was drawn. The light is soft and moves slowly beside a screen's
// refresh, so the view steps 30 times a second and frames render at a fraction of the screen's
// pixels, scaled up smoothly as they are painted. The fraction (and, where even the smallest is too
// much, how many steps a frame stands for) keeps the whole play within half a core: rendering and
// painting, on every thread, as the process's processor time over the last half second tells.
// Frames are shown byte for byte: their colour may exceed their alpha, light added to what lies
// below.
//
// A frame in flight reads the renderer the view was given: stopping the view, or destroying it,
// asks that frame to give up and waits until it has, so nothing renders on into what the view's
// owner frees next.
class ChargeShaderView : public QWidget {
    Q_OBJECT

public:
    // One text layer: what it shows, where, and its opacity (with how often it was set).
    struct LabelLayer {
        QList<ChargeText> texts;
        QRectF frame;
        double opacity = 0;
        qint64 opacityWrites = 0;
    };

    static constexpr double kFrameSeconds = 1.0 / 30;
    // The share of a core the play took is judged over periods this long.
    static constexpr double kBudgetPeriodSeconds = 0.5;

    // How frames are made: at `fraction` of the screen's pixels, one every `stride` steps.
    struct Pace {
        double fraction = 1.0 / 3;
        int stride = 1;
        bool operator==(const Pace&) const = default;
    };

    ChargeShaderView(QSize size, ChargeAnimationStyle style, double durationSeconds,
                     const ChargeUniforms& uniforms, const ChargeGeometry::Island& island, ChargeLabel label,
                     std::function<void()> onFinish, ChargeRenderer& renderer, Scheduler& scheduler,
                     Uptime& uptime, QWidget* parent = nullptr);
    ~ChargeShaderView() override;

    // Places the layers and starts the frame timer.
    void start();
    // Ends the frame timer (the finish is then never called) and the frame in flight.
    void stop();
    bool isRunning() const { return timer_ != nullptr; }

    // Places the text layers for the view's size and sets `res` to its size in device pixels.
    void syncLayers();

    ChargeAnimationStyle style() const { return style_; }
    double duration() const { return duration_; }
    const ChargeUniforms& uniforms() const { return uniforms_; }
    const LabelLayer& label() const { return label_; }
    const LabelLayer& labelRight() const { return labelRight_; }
    qint64 framesDrawn() const { return framesDrawn_; }
    // The size frames render at now, a fraction of `res`.
    QSize renderSize() const;
    double renderFraction() const { return pace_.fraction; }
    const Pace& pace() const { return pace_; }
    // Processor seconds the last frame took to render.
    double lastRenderSeconds() const { return lastRenderSeconds_; }
    // The share of a core the process took over the last whole period of the play.
    double lastCoreShare() const { return lastCoreShare_; }
    // One step of the frame timer (tests step by hand).
    void step();

    // The pace for the next period after one that took `coreShare` of a core at `pace`. Over half
    // a core: a smaller fraction of the fractions (1, 1/2, 1/3, 1/4, 1/6, 1/8), or, at the
    // smallest, a frame every one more step. Well within it: a frame every one step less, else
    // the next larger fraction when its frames would still fit (they cost about the ratio of the
    // areas more; painting them does not grow, so the guess errs on the safe side).
    static Pace nextPace(const Pace& pace, double coreShare);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLabelOpacity(double opacity);
    void requestFrame();
    // At the end of each period: the share of a core it took, and the pace that follows from it.
    void judgePeriod(double now);
    // Asks the frame in flight to give up and waits until its work has ended.
    void endFrameInFlight();

    ChargeAnimationStyle style_;
    double duration_;
    ChargeUniforms uniforms_;
    ChargeGeometry::Island island_;
    ChargeLabel labelText_;
    std::function<void()> onFinish_;
    ChargeRenderer& renderer_;
    Scheduler& scheduler_;
    Uptime& uptime_;
    LabelLayer label_;
    LabelLayer labelRight_;
    std::unique_ptr<Scheduler::Timer> timer_;
    double startTime_ = 0;
    qint64 framesDrawn_ = 0;
    bool rendering_ = false;
    std::stop_source frameStop_;
    Pace pace_;
    qint64 steps_ = 0;
    double periodStart_ = 0;
    double periodProcessorSeconds_ = 0;
    double lastCoreShare_ = 0;
    double lastRenderSeconds_ = 0;
    QImage frame_;
};
