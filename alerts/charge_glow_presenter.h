#pragma once

#include "alerts/charge_geometry.h"
#include "alerts/charge_glow_view.h"
#include "alerts/charge_shader_view.h"
#include "battery/battery_snapshot.h"
#include "battery/charger_port.h"
#include "platform/defaults.h"
#include "platform/screen_provider.h"
#include "settings/charge_animation_style.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class ChargeRenderer;
class MotionPreference;
class Scheduler;
class Uptime;

// The window the charge animation plays in: frameless, translucent, over the whole screen, taking
// no input (clicks reach the windows below), never focused, out of the task bar, above everything
// including the top panel, or at the ordinary stays-on-top level when asked.
class ChargeOverlayWindow : public QWidget {
    Q_OBJECT

public:
    explicit ChargeOverlayWindow(bool floatLevel);
    // Shows it over `frame` without taking the focus, with an empty input shape.
    void showOver(const QRectF& frame);
};

// Plays the charge animation on the screen when the charger is plugged in: picks the style and
// the screen, builds the overlay and puts either the rendered animation or, for the comet without
// a renderer, the drawn comet into it; removes it when the animation is over. One play at a time:
// requests while one plays are ignored. One process-wide instance, never freed.
class ChargeGlowPresenter : public QObject {
    Q_OBJECT

public:
    // What a play reads of the machine; the shared presenter takes the process's own.
    struct Environment {
        ScreenProvider* screens = nullptr;
        MotionPreference* motion = nullptr;
        ChargeRenderer* renderer = nullptr;
        Scheduler* scheduler = nullptr;
        Uptime* uptime = nullptr;
        std::function<Defaults()> defaults;
        std::function<std::vector<ChargerPort::Port>()> ports;
        QStringList arguments;  // "--qaisland", "--glowfloat"
        std::function<double()> randomSeed;
    };

    static ChargeGlowPresenter& shared();
    explicit ChargeGlowPresenter(Environment environment, QObject* parent = nullptr);
    ~ChargeGlowPresenter() override;

    // The current battery reading, read when a play starts; empty until the service container
    // sets it.
    std::function<std::optional<BatterySnapshot>()> snapshot;

    // Plays the animation once, unless one plays already or there is no screen. No style takes
    // the one of the alert settings; `force` plays the singularity even under Reduce Motion.
    void present(std::optional<ChargeAnimationStyle> style, bool force);
    // Ends the current animation at once and destroys its window.
    void dismiss();

    // The first screen with a cutout at its top, else the primary screen; none without a screen.
    std::optional<ScreenInfo> notchScreen() const;
    // The cutout's rectangle from the screen's top-left corner; none without a cutout or without
    // both strips beside it.
    static std::optional<QRectF> notchRect(const ScreenInfo& screen);

    bool isPlaying() const { return window_ != nullptr; }
    ChargeOverlayWindow* window() const { return window_; }
    ChargeShaderView* shaderView() const { return shaderView_; }
    ChargeGlowView* glowView() const { return glowView_; }

    // "charge animation side -1 from magSafe@1+power,usbC@2": the ports as the side log line
    // writes them.
    static QString portsText(const std::vector<ChargerPort::Port>& ports);

private:
    bool presentRendered(ChargeAnimationStyle style, const ScreenInfo& screen,
                         const std::optional<QRectF>& notch);
    void presentDrawn(const ScreenInfo& screen, const std::optional<QRectF>& notch);
    ChargeOverlayWindow* makeWindow() const;

    Environment env_;
    QPointer<ChargeOverlayWindow> window_;
    QPointer<ChargeShaderView> shaderView_;
    QPointer<ChargeGlowView> glowView_;
};
