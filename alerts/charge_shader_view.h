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
// reached whether or not anything was drawn. Frames render at the fraction of the screen's pixels
// that keeps the play within half a core (the light is soft, so they are scaled up smoothly) and
// are shown byte for byte: their colour may exceed their alpha, light added to what lies below.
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

    static constexpr double kFrameSeconds = 1.0 / 60;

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
    double renderFraction() const { return fraction_; }
    // Processor seconds the last frame took to render.
    double lastRenderSeconds() const { return lastRenderSeconds_; }
    // One step of the frame timer (tests step by hand).
    void step();

    // The largest of the fractions (1, 1/2, 1/3, 1/4, 1/6, 1/8) whose frame keeps the play within
    // half a core, judged from the processor time of the last frame at the last fraction.
    static double nextFraction(double fraction, double processorSeconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLabelOpacity(double opacity);
    void requestFrame();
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
    double fraction_ = 1.0 / 3;
    double lastRenderSeconds_ = 0;
    QImage frame_;
};
