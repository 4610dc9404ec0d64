#pragma once

#include "alerts/breathing_glow_frames.h"
#include "alerts/glow_layer.h"
#include "ui/dynamic_color.h"

#include <QImage>
#include <QRegion>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class Uptime;

// A vertical glowing line whose glow breathes: a 2-point line in the glow colour with a tight
// shadow (`line`) inside a wide halo shadow (`halo`), both swelling and fading together, 2.8 s a
// swing, there and back, forever. With a frozen phase it stands still at that phase.
//
// It breathes only while it is in a window (it has a parent widget): leaving one removes both
// layers' animations, returning restarts them without a new `configure`. Its repaint timer runs
// only while it breathes and is visible, so a hidden tab or a closed panel costs nothing. It
// never takes the pointer.
//
// A breath is a slow swell, so a frame is drawn only where the glow reaches and only when the
// breath moved on by a 32nd of a swing (a change of a level or two of a channel) since the last,
// at most 20 times a second: mid-swing at that rate, near the turns far less often. A frame is a
// blend of pictures blurred once for the view's size, scale and colour (`BreathingGlowFrames`).
//
// Given what lies under it (`setUnderlay`), it keeps a picture of that and paints itself whole
// wherever the picture is opaque, so a frame repaints this view alone: a see-through view would
// make every widget beneath it, up to the window, paint again at each frame.
//
// The line itself is drawn over the glow from one more picture, kept while the view stays in
// place, so it may stop short of something (`setLineGaps`) while the glow passes on; and what
// lies above the glow (`setOverlay`) is drawn over both at each frame.
class BreathingGlowView : public QWidget {
    Q_OBJECT

public:
    inline static const QString breatheKey = QStringLiteral("breathe");
    static constexpr double kHalfCycleSeconds = 2.8;
    static constexpr double kRestOpacity = 0.45;
    static constexpr double kPeakOpacity = 1.0;
    static constexpr double kRestRadius = 3.5;
    static constexpr double kPeakRadius = 7.0;
    static constexpr double kHaloOpacityScale = 0.55;
    static constexpr double kHaloRadiusScale = 2.3;
    static constexpr double kLineWidth = 2;
    static constexpr int kFrameMilliseconds = 50;         // the shortest time between frames
    static constexpr int kLongestFrameMilliseconds = 400;  // the longest wait for the next
    static constexpr int kVisibleSteps = 32;               // frames in a swing

    // The clock the breath is evaluated on; the awake clock by default.
    explicit BreathingGlowView(Uptime* uptime = nullptr);

    GlowLayer halo;
    GlowLayer line;

    DynamicColor color() const { return color_; }
    std::optional<double> frozenPhase() const { return frozenPhase_; }
    bool wanted = false;   // configured, and not torn down since
    bool running = false;  // in a window with its values (and, unless frozen, its breath) installed

    // Stores the colour and the phase and applies the colour; restarts the breath only when the
    // phase changed or it is not running (a new colour alone never makes it jump).
    void configure(const DynamicColor& color, std::optional<double> frozenPhase);
    // Sets the values of the phase (the rest state without one) and, in a window, installs the
    // breath unless the phase is frozen.
    void restartBreathing();
    // Resolves the colour for the view's appearance and gives it to both layers; runs again
    // whenever the appearance may have changed.
    void applyColors();

    // Whether the view sits in a window (has a parent widget).
    bool isInWindow() const { return parentWidget() != nullptr; }
    // Whether its repaint timer runs.
    bool isTicking() const { return ticker_.isActive(); }
    // The seconds the layers are evaluated at now.
    double now() const;
    // Where the breath stands at `seconds`: 0 the rest state, 1 the peak (the frozen phase, or the
    // rest state, when nothing breathes).
    double phaseAt(double seconds) const;
    // Repaints the glow when the breath moved on by a visible step since the last frame, and
    // sets the time of the next look.
    void advance();
    // The visible step a phase falls in (0 … kVisibleSteps).
    static int visibleStepOf(double phase);
    // How long after `seconds` the breath reaches another visible step: a multiple of 10 ms from
    // kFrameMilliseconds to kLongestFrameMilliseconds.
    int millisecondsToNextStep(double seconds) const;

    // Paints what the glow is drawn over, in the parent's coordinates (none: the view is
    // see-through and paints the glow alone).
    using Underlay = std::function<void(QPainter&)>;
    void setUnderlay(Underlay paint);
    // What lies under the view changed: it is drawn again. Its parent calls this wherever it
    // repaints itself: a view that paints itself whole is not repainted with its parent.
    void underlayChanged();
    // Erases parts of the line, in the parent's coordinates (with CompositionMode_Clear): the line
    // stops short there and the glow goes on. Drawn once for each place of the view.
    void setLineGaps(Underlay erase);
    // The gaps changed: the line is drawn again.
    void lineGapsChanged();
    // Paints what lies above the glow and its line, in the parent's coordinates, at each frame and
    // within what the frame repaints, so on the same pixels as a view beneath would (none: nothing).
    // It should cost little: text laid out beforehand, say.
    void setOverlay(Underlay paint);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend struct BreathingGlowLine;

    void layOutLayers();
    void movedWindow();
    void updateTicker();
    // Breathing, and visible.
    bool breathesInSight() const;
    // The glow's area in the view, in points (empty before the first frame is drawn).
    QRect glowArea() const;
    // The underlay drawn over the view's area at `scale` pixels a point.
    QImage drawnUnderlay(double scale) const;
    // The columns of the view the line covers, its gaps erased, at `scale` pixels a point; its
    // offset is where it lies in the view, in pixels.
    QImage drawnLine(double scale) const;
    // Draws the underlay's picture for the view's place and size, and masks the view to its
    // opaque points.
    void takeUnderlay();
    void applyMask();

    Uptime& uptime_;
    DynamicColor color_{Qt::transparent, Qt::transparent};
    std::optional<double> frozenPhase_;
    QTimer ticker_;
    BreathingGlowFrames frames_;
    int shownStep_ = -1;  // the visible step last drawn
    Underlay underlay_;
    Underlay lineGaps_;
    Underlay overlay_;
    QImage under_;
    QImage line_;  // drawn when first painted after a change
    QRegion opaque_;  // the points the underlay covers fully
};

// The glow line as the Mac tab's hero places it: a colour and an optional frozen phase, made into
// a `BreathingGlowView`, kept in step with it, and taken down.
struct BreathingGlowLine {
    DynamicColor color;
    std::optional<double> frozenPhase;

    // A new view under `parent`, configured.
    BreathingGlowView* makeView(QWidget* parent) const;
    // Passes the colour and phase on (`configure`).
    void updateView(BreathingGlowView& view) const;
    // Takes it down: neither wanted nor running, and no animation on either layer.
    static void dismantleView(BreathingGlowView& view);

    // "--qaoldglow" anywhere on the command line.
    static bool qaOldGlow();
    // The phase after "--qaglowphase": "rest" 0, "peak" 1; none for another word, none at all or
    // no switch.
    static std::optional<double> qaGlowPhase();
    static bool oldGlowRequested(const QStringList& commandLine);
    static std::optional<double> glowPhaseRequested(const QStringList& commandLine);
};
