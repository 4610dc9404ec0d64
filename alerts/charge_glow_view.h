#pragma once

#include "alerts/comet_palette.h"
#include "alerts/comet_path.h"
#include "platform/scheduler.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class Uptime;

// The drawn comet: a glowing comet runs its laps along the screen's edge, dips round the notch and
// lands on it with a short bloom, then the view reports that it has finished. Full screen and
// transparent; the charge animation shows it when no renderer draws the light. A preview (a head
// position or a landing moment) stands still and never finishes.
class ChargeGlowView : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QSizeF size;                  // the screen, in points
        std::optional<QRectF> notch;  // the notch cutout, from the top-left corner
        qint64 laps = 2;
        double speedScale = 1;  // the travel-time multiplier
        CometPalette palette;
        bool backdrop = true;  // dark strokes behind the comet
        std::optional<double> previewHead;
        std::optional<double> previewLandingT;
        double inset = 3;
        double corner = 12;
        double bloom = 0.9;         // seconds of landing bloom
        double trailMax = 0.17;     // the longest trail, a fraction of the path
        double collapseDist = 0.3;  // laps over which the trail shrinks before landing
        int segments = 40;          // strokes of the main glow
    };

    // Where the comet is at one moment: its head and trail as fractions of the path, and the
    // head's pulse; or the landing bloom's phase (0…1).
    struct Comet {
        double head = 0;
        double trail = 0;
        double pulse = 1;

        bool operator==(const Comet&) const = default;
    };
    struct Moment {
        std::optional<Comet> comet;
        std::optional<double> landing;
    };

    static constexpr double kFinishTailSeconds = 0.2;
    static constexpr double kStartingLandingFraction = 0.3;

    // `onFinished` runs once, on `scheduler`, travel + bloom + 0.2 s after `begin`; frames are
    // timed by `uptime` and redrawn by a repeating timer of `scheduler` while it runs.
    ChargeGlowView(Config config, std::function<void()> onFinished, Scheduler& scheduler, Uptime& uptime,
                   QWidget* parent = nullptr);
    ~ChargeGlowView() override;

    const Config& config() const { return config_; }
    CometPath edgePath() const {
        return CometPath::edge(config_.size, config_.notch, config_.inset, config_.corner);
    }
    CometPath notchOutline() const { return CometPath::notchOutline(config_.notch, config_.inset); }

    // The laps clamped to 1…3.
    static qint64 clampedLaps(qint64 laps);
    // (0.9 × laps + 1.3) × the speed scale, laps clamped to 1…3.
    static double travelSeconds(qint64 laps, double speedScale);
    double travelSeconds() const { return travelSeconds(config_.laps, config_.speedScale); }
    double finishSeconds() const { return travelSeconds() + config_.bloom + kFinishTailSeconds; }

    // The path fraction where the comet lands: the middle of the notch's bottom, or the middle of
    // the top edge without a notch.
    double landingFraction() const;
    double landingF() const { return landingF_; }
    std::optional<double> startSeconds() const { return start_; }
    // Seconds since `begin` (0 before it).
    double elapsed() const;

    // What shows `elapsed` seconds in (the stills whatever the time).
    Moment momentAt(double elapsed) const;
    // Blend of two palette colours in Display P3 components, opacity 1.
    static QColor blend(const QColor& from, const QColor& to, double amount);
    // The trail's colour at `x` along it (0 the head, 1 the tail).
    QColor rampColor(double x) const;

    // Measures the landing point and, unless it is a preview, starts the run: the frame timer and
    // the finish. Called when it comes on screen; again does nothing.
    void begin();
    // Ends the run's timers (the finish is then never called).
    void stop();
    bool isRunning() const { return frameTimer_ != nullptr; }

    // Paints the moment into `painter`, whose coordinates are the view's points.
    void paintMoment(QPainter& painter, const Moment& moment) const;
    // The current picture at `scale` pixels a point, transparent where nothing is lit.
    QImage still(double scale) const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintComet(QPainter& painter, const Comet& comet) const;
    void paintLanding(QPainter& painter, double phase) const;
    std::optional<QPointF> landingPoint() const;

    Config config_;
    std::function<void()> onFinished_;
    Scheduler& scheduler_;
    Uptime& uptime_;
    CometPath path_;
    double landingF_ = kStartingLandingFraction;
    std::optional<double> start_;
    bool begun_ = false;
    bool finished_ = false;
    std::unique_ptr<Scheduler::Timer> frameTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
