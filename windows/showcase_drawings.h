#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

// The mock laptop screen of the showcase's hero: the geometry of its picture.
namespace SingularityPreview {

constexpr double kPeriodSeconds = 8.5;
constexpr double kStillSeconds = 2.9;
constexpr double kShortestFrameSeconds = 1.0 / 30;
constexpr double kScale = 2;

// A 16:10 display: the mock screen's height for its width.
double screenHeight(double width);
// The notch in points, 200 × 32 on a 1117-point-tall display, scaled to the mock screen.
QRectF notchRect(double width, double screenHeight);
// The notch rectangle in pixels of a picture of 2w × 2h pixels.
QRectF frameNotchPixels(double widthPoints, double heightPoints);
// The animation time of a moment `elapsedSeconds` after the preview started.
double timeAt(double elapsedSeconds);
// How long to wait after a frame that took `frameSeconds` to make: frames start at most 30 times a
// second, and a slow frame is followed by a wait as long as itself, so the rate falls and the main
// loop stays free for the rest of the window.
double nextFrameDelay(double frameSeconds);

}  // namespace SingularityPreview

// One frame of the singularity's light for a picture of `width` × `height` points at `t` seconds:
// an image of twice the points, or none without a renderer or for an empty size. Only the first
// `visibleRows` rows of pixels are worked out when given (the rest stay clear).
std::optional<QImage> renderSingularityFrame(double width, double height, double t,
                                             std::optional<int> visibleRows = std::nullopt);

// The hero's preview: the top of a mock display with its wallpaper, notch and the singularity's
// light, fading out towards its bottom. Animates while shown (unless `animate` is off or the render
// modes draw it), else shows the still frame.
class SingularityScreen : public QWidget {
    Q_OBJECT

public:
    explicit SingularityScreen(bool animate, QWidget* parent = nullptr);

    bool isAnimating() const { return frameTimer_.isActive(); }
    double lastFrameSeconds() const { return lastFrameSeconds_; }
    // The time of the light now shown.
    double shownTime() const { return shownTime_; }

    // Works out the frame for `t` at once (the animation's tick, and tests).
    void showFrameAt(double t);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool runsAnimation() const;
    void tick();

    bool animate_;
    QElapsedTimer start_;
    QTimer frameTimer_;
    QImage light_;
    double shownTime_ = -1;
    double lastFrameSeconds_ = 0;
};

// The "Comet Redefined" card's visual: a dark screen corner with a glowing trail towards a lit notch.
class CometSketch : public QWidget {
public:
    static constexpr double kWidth = 96;
    static constexpr double kHeight = 52;
    explicit CometSketch(QWidget* parent = nullptr);

    struct Geometry {
        QPointF trailStart, trailEnd;
        QRectF notch;
    };
    static Geometry geometry(double width, double height);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The forecast card's visual: a falling health line between two dashed guides and its dashed forecast.
class ForecastSketch : public QWidget {
public:
    static constexpr double kWidth = 170;
    static constexpr double kHeight = 48;
    explicit ForecastSketch(QWidget* parent = nullptr);

    struct Geometry {
        double upperGuideY, lowerGuideY;
        QList<QPointF> history;
        QPointF forecastStart, forecastEnd;
    };
    static Geometry geometry(double width, double height);

protected:
    void paintEvent(QPaintEvent* event) override;
};
