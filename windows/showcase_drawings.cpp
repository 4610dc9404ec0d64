/*
 * Paints three small illustrations: a mock screen lit by the singularity animation, a comet trail
 * running to a notch, and a battery forecast chart. SingularityScreen asks renderSingularityFrame
 * for an image, keeps it in light_, and composes it with wallpaper, notch and border when
 * painting. When animated, a single-shot timer repeats this while the widget is visible; otherwise
 * one still frame serves. The two sketches hold no picture state: each derives its points from a
 * static geometry function and strokes them in paintEvent.
 */
#include "windows/showcase_drawings.h"

#include "alerts/charge_geometry.h"
#include "alerts/charge_renderer.h"
#include "alerts/charge_uniforms.h"
#include "alerts/comet_palette.h"
#include "ui/dynamic_color.h"
#include "ui/palette.h"
#include "ui/render_flags.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace SingularityPreview {

namespace {
constexpr double kScreenAspect = 10 * 0.0625;  // height over width of a 16:10 display
constexpr double kReferenceHeight = 1117;      // a display this tall has a 200 × 32 notch
constexpr double kNotchWidth = 200;
constexpr double kNotchHeight = 32;
}  // namespace

double screenHeight(double width) {
    return width * kScreenAspect;
}

QRectF notchRect(double width, double height) {
    // The notch scales with the mock screen's height. A preview 400 wide has a screen 250 high, so
    // the scale is about 0.224 and the notch is about 44.8 by 7.2, starting at x = 177.6.
    const double scale = height / kReferenceHeight;
    const double notchWidth = kNotchWidth * scale;
    return {(width - notchWidth) / 2, 0, notchWidth, kNotchHeight * scale};
}

// Gives the same rectangle as notchRect, multiplied by kScale. The two must stay in step, or the
// rendered light would no longer line up with the notch painted over it.
QRectF frameNotchPixels(double widthPoints, double heightPoints) {
    const double width = kScale * widthPoints;
    const double height = kScale * heightPoints;
    const double notchWidth = height * kNotchWidth / kReferenceHeight;
    return {(width - notchWidth) / 2, 0, notchWidth, height * kNotchHeight / kReferenceHeight};
}

double timeAt(double elapsedSeconds) {
    // fmod keeps the sign of its first argument, so a negative time needs one period added to land
    // inside the loop.
    const double t = std::fmod(elapsedSeconds, kPeriodSeconds);
    return t < 0 ? t + kPeriodSeconds : t;
}

double nextFrameDelay(double frameSeconds) {
    // Frames start a thirtieth of a second apart at most; a slower frame leaves the main loop at
    // least as long again as it took.
    return std::max(kShortestFrameSeconds - frameSeconds, frameSeconds);
}

}  // namespace SingularityPreview

namespace {

// The preview's light: a still picture of the hero, not the played animation's choices.
constexpr float kSide = -1;
constexpr float kPowerScale = 1;
constexpr float kBattery = 0.58f;
constexpr Vec2 kLabelWindow{4.5f, 6.5f};

// Fractions of the mock screen's width and height, whereas the radii below are in points and do
// not grow with the widget.
constexpr QPointF kGlowCentre{0.85, 0.9};
constexpr double kGlowStartRadius = 4;
constexpr double kGlowEndRadius = 280;
constexpr double kNotchCorner = 6;
constexpr double kScreenCorner = 14;
constexpr double kBorderWidth = 2;

// A shape with square top corners and rounded bottom ones (a notch), or the reverse (a screen top).
QPainterPath roundedAt(const QRectF& r, double radius, bool bottom) {
    QPainterPath path;
    // arcTo takes the box of the full circle, hence the diameter. Its angles run counterclockwise
    // from three o'clock, so a sweep of -90 turns clockwise, the direction in which both outlines
    // are traced.
    const double d = 2 * radius;
    if (bottom) {
        path.moveTo(r.topLeft());
        path.lineTo(r.topRight());
        path.lineTo(r.right(), r.bottom() - radius);
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
        path.lineTo(r.left() + radius, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    } else {
        path.moveTo(r.bottomLeft());
        path.lineTo(r.left(), r.top() + radius);
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
        path.lineTo(r.right() - radius, r.top());
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
        path.lineTo(r.bottomRight());
    }
    path.closeSubpath();
    return path;
}

}  // namespace

// Fills the uniforms for one frame at time `t` and hands them to the shared renderer. `width` and
// `height` are the whole mock screen in points; `visibleRows` limits the output in pixels and
// leaves the geometry alone. Callers must handle an empty result.
std::optional<QImage> renderSingularityFrame(double width, double height, double t,
                                             std::optional<int> visibleRows) {
    using namespace SingularityPreview;
    const double pixelWidth = kScale * width;
    const double pixelHeight = kScale * height;
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(pixelWidth > 0) || !(pixelHeight > 0)) return std::nullopt;
    const ChargeGeometry::Island island =
        ChargeGeometry::island(frameNotchPixels(width, height), false, pixelWidth, pixelHeight);
    // first() needs a palette list that is not empty.
    const CometPalette& palette = CometPalette::all().first();
    ChargeUniforms uniforms;
    uniforms.res = {float(pixelWidth), float(pixelHeight)};
    uniforms.t = float(t);
    uniforms.side = kSide;
    uniforms.w = kPowerScale;
    uniforms.b = kBattery;
    uniforms.setIsland(island);
    uniforms.c0 = p3Color(palette.bright);
    uniforms.c1 = p3Color(palette.brand);
    uniforms.c2 = p3Color(palette.deep);
    uniforms.lab = kLabelWindow;
    uniforms.peak = 1;
    // A constant seed keeps the inputs for a given `t` and size identical from call to call.
    uniforms.seed = 0;
    uniforms.shade = 1;
    uniforms.lap = {0, 0};
    return ChargeRenderer::shared().render(ChargeAnimationStyle::singularity, uniforms, visibleRows);
}

SingularityScreen::SingularityScreen(bool animate, QWidget* parent) : QWidget(parent), animate_(animate) {
    setObjectName(QStringLiteral("singularityScreen"));
    setAccessibleName(QStringLiteral("Singularity"));
    // tick() starts the timer again after each frame, so a slow render lengthens the interval
    // instead of piling up timeouts.
    frameTimer_.setSingleShot(true);
    connect(&frameTimer_, &QTimer::timeout, this, &SingularityScreen::tick);
    // The clock runs from construction and is not paused while hidden, so a preview shown again
    // continues at the current time, not where it stopped.
    start_.start();
}

bool SingularityScreen::runsAnimation() const {
    return animate_ && !::RenderFlags::assetRenderMode;
}

void SingularityScreen::showFrameAt(double t) {
    const double screen = SingularityPreview::screenHeight(width());
    // Only the rows the preview shows: its top `height()` points of the mock screen.
    const int rows = int(std::ceil(std::min(double(height()), screen) * SingularityPreview::kScale));
    // Only the render is timed; tick() uses the result to choose the next pause.
    QElapsedTimer clock;
    clock.start();
    const std::optional<QImage> frame = renderSingularityFrame(width(), screen, t, rows);
    lastFrameSeconds_ = clock.nsecsElapsed() / 1e9;
    // A failed render leaves a null image, which paintEvent skips, so the mock screen still
    // appears without its light.
    light_ = frame.value_or(QImage());
    // Set even after a failed render. A negative value is what showEvent and paintEvent take to
    // mean that no frame has been tried.
    shownTime_ = t;
    update();
}

void SingularityScreen::tick() {
    // Returning here without starting the timer ends the chain; showEvent begins it again.
    if (!isVisible() || !runsAnimation()) return;
    showFrameAt(SingularityPreview::timeAt(start_.nsecsElapsed() / 1e9));
    frameTimer_.start(int(std::lround(SingularityPreview::nextFrameDelay(lastFrameSeconds_) * 1000)));
}

void SingularityScreen::showEvent(QShowEvent*) {
    // Qt marks the widget visible before it sends this event, so the visibility check in tick()
    // passes.
    if (runsAnimation())
        tick();
    else if (shownTime_ < 0)
        showFrameAt(SingularityPreview::kStillSeconds);
}

void SingularityScreen::hideEvent(QHideEvent*) {
    frameTimer_.stop();
}

void SingularityScreen::resizeEvent(QResizeEvent*) {
    // A visible, running animation picks up the new size at its next tick. In the other cases no
    // tick will come, so the still frame is rendered again here.
    if (!runsAnimation() || !isVisible()) showFrameAt(SingularityPreview::kStillSeconds);
}

void SingularityScreen::paintEvent(QPaintEvent*) {
    // A widget painted without being shown, as by grab(), has had no show event and may have no
    // frame yet, so one is made on demand.
    if (shownTime_ < 0 && !isVisible())
        const_cast<SingularityScreen*>(this)->showFrameAt(SingularityPreview::kStillSeconds);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double w = width();
    const double screen = SingularityPreview::screenHeight(w);
    const QRectF shown(0, 0, w, height());
    const QPainterPath clip = roundedAt(shown, kScreenCorner, false);

    // Everything is drawn into a layer first, so the fade-out mask applies to the whole picture.
    QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter below works in points while the layer has full device
    // resolution.
    layer.setDevicePixelRatio(devicePixelRatioF());
    layer.fill(Qt::transparent);
    {
        // The enclosing block ends this painter before the finished layer is drawn onto the
        // widget.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setClipPath(clip);
        const QRectF mock(0, 0, w, screen);
        QLinearGradient wallpaper(mock.topLeft(), mock.bottomRight());
        wallpaper.setColorAt(0, Palette::showcaseWallpaperTop);
        wallpaper.setColorAt(0.5, Palette::showcaseWallpaperMiddle);
        wallpaper.setColorAt(1, Palette::showcaseWallpaperBottom);
        p.fillRect(mock, wallpaper);
        // For a mock screen of 400 by 250 the centre is at (340, 225), near the lower right.
        QRadialGradient glow(QPointF(kGlowCentre.x() * w, kGlowCentre.y() * screen), kGlowEndRadius);
        glow.setColorAt(0, Palette::showcaseGlow);
        // Keeps the innermost 4 of 280 points at full colour before the fade begins.
        glow.setColorAt(kGlowStartRadius / kGlowEndRadius, Palette::showcaseGlow);
        // The same colour with zero alpha, so the glow thins out without shifting in hue.
        glow.setColorAt(1, QColor(Palette::showcaseGlow.red(), Palette::showcaseGlow.green(), Palette::showcaseGlow.blue(), 0));
        p.fillRect(mock, glow);
        if (!light_.isNull()) {
            // The light covers the rows it was worked out for, at two pixels a point.
            const QRectF target(0, 0, w, light_.height() / SingularityPreview::kScale);
            // Plus adds the light to the wallpaper: black pixels change nothing and bright ones
            // lighten it. The normal mode must return before the notch is painted, or its dark
            // fill would not cover the light.
            p.setCompositionMode(QPainter::CompositionMode_Plus);
            p.drawImage(target, light_);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::notch);
        p.drawPath(roundedAt(SingularityPreview::notchRect(w, screen), kNotchCorner, true));
        p.setClipping(false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::showcaseScreenBorder, kBorderWidth));
        // Half the pen width, here 1, keeps the stroke inside the widget on three sides. The
        // radius shrinks by the same amount, 14 to 13, so the border's corners share their centres
        // with the clip's.
        const double inset = kBorderWidth / 2;
        p.drawPath(roundedAt(shown.adjusted(inset, inset, -inset, 0), kScreenCorner - inset, false));
        // The fade: opaque to half the height, clear at the bottom.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // DestinationIn multiplies what is already in the layer by the gradient's alpha, so its
        // colour has no effect and it must come last. At a height of 200, rows down to 100 stay
        // whole and row 150 keeps half.
        QLinearGradient fade(shown.topLeft(), shown.bottomLeft());
        fade.setColorAt(0, Palette::black);
        fade.setColorAt(0.5, Palette::black);
        fade.setColorAt(1, withOpacity(Palette::black, 0));
        p.fillRect(shown, fade);
    }
    painter.drawImage(QPointF(0, 0), layer);
}

CometSketch::CometSketch(QWidget* parent) : QWidget(parent) {
    setFixedSize(int(kWidth), int(kHeight));
}

// At 100 by 60 the trail runs from (1.5, 51) to (32, 1.5) and the notch spans x 35 to 65. The
// 3-point gap between trail and notch holds at any width.
CometSketch::Geometry CometSketch::geometry(double w, double h) {
    constexpr double kEdge = 1.5;
    constexpr double kNotchGap = 18;
    constexpr QSizeF kNotch{30, 8};
    return {{kEdge, 0.85 * h},
            {w / 2 - kNotchGap, kEdge},
            QRectF((w - kNotch.width()) / 2, 0, kNotch.width(), kNotch.height())};
}

void CometSketch::paintEvent(QPaintEvent*) {
    constexpr double kCorner = 8;
    constexpr double kCurveStart = 8;
    constexpr double kTrailWidth = 2.4;
    constexpr double kNotchCorner = 4;
    constexpr double kNotchStroke = 1.2;
    const double w = width();
    const double h = height();
    const Geometry g = geometry(w, h);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(rect(), kCorner, kCorner);
    painter.setClipPath(card);
    painter.fillRect(rect(), Palette::showcaseCardFill);

    // The trail climbs the left edge, rounds the top corner and runs right to the notch. The curve
    // ends at x = 8, so the width must exceed 52 or the last segment would turn back.
    QPainterPath trail(g.trailStart);
    trail.lineTo(g.trailStart.x(), kCurveStart);
    trail.quadTo(QPointF(g.trailStart.x(), g.trailEnd.y()), QPointF(kCurveStart, g.trailEnd.y()));
    trail.lineTo(g.trailEnd);
    // The gradient runs diagonally from the bottom left to the top middle, so the trail is nearly
    // clear at its tail and brightest beside the notch.
    QLinearGradient stroke(QPointF(0, h), QPointF(w / 2, 0));
    QColor clear = Palette::showcaseGreen;
    clear.setAlphaF(0);
    stroke.setColorAt(0, clear);
    stroke.setColorAt(0.5, Palette::showcaseGreen);
    stroke.setColorAt(1, Palette::showcaseMint);
    // The glow under the trail: wider, fainter strokes of the same path.
    for (double spread : {7.0, 4.5}) {
        // The strokes are 9.4 and 6.9 wide. Where both overlap, their alphas combine to about
        // 0.33, which makes the glow denser towards the trail.
        QColor glow = Palette::showcaseGreen;
        glow.setAlphaF(0.18);
        painter.setPen(QPen(glow, kTrailWidth + spread, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        painter.drawPath(trail);
    }
    QPen pen(QBrush(stroke), kTrailWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawPath(trail);

    const QPainterPath notch = roundedAt(g.notch, kNotchCorner, true);
    // The order matters: the wide glow goes first, the dark fill then hides its inner half, and
    // the thin outline is drawn last to stay crisp.
    QColor glow = Palette::showcaseGreen;
    glow.setAlphaF(0.35);
    painter.setPen(QPen(glow, kNotchStroke + 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(notch);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::notch);
    painter.drawPath(notch);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::showcaseGreen, kNotchStroke));
    painter.drawPath(notch);
}

ForecastSketch::ForecastSketch(QWidget* parent) : QWidget(parent) {
    setFixedSize(int(kWidth), int(kHeight));
}

// Vertical positions are fractions of the height between the margins, measured downwards, so
// larger numbers sit lower. At a height of 108 the guides fall at 46 and 90.
ForecastSketch::Geometry ForecastSketch::geometry(double w, double h) {
    constexpr double kMargin = 4;
    constexpr double kUpper = 0.42;
    constexpr double kLower = 0.86;
    constexpr double kHistoryShare = 0.6;
    constexpr double kForecastEnd = 0.97;
    static const double kHealth[] = {0.10, 0.13, 0.10, 0.18, 0.22, 0.20, 0.30, 0.36, 0.43, 0.47};
    const double span = h - 2 * kMargin;
    const auto y = [&](double f) { return f * span + kMargin; };
    const double historyWidth = kHistoryShare * w;
    Geometry g;
    g.upperGuideY = y(kUpper);
    g.lowerGuideY = y(kLower);
    // Ten points span nine gaps, so the last one lands exactly at 60% of the width. The count and
    // the divisor must follow the length of kHealth.
    for (int k = 0; k < 10; ++k) g.history.append(QPointF(k * historyWidth / 9, y(kHealth[k])));
    // Repeats the last history point, so the dashed forecast continues the solid line without a
    // gap, then falls to the lower guide.
    g.forecastStart = QPointF(historyWidth, y(kHealth[9]));
    g.forecastEnd = QPointF(kForecastEnd * w, y(kLower));
    return g;
}

void ForecastSketch::paintEvent(QPaintEvent*) {
    const Geometry g = geometry(width(), height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen guide(Palette::showcaseGuide, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths are multiples of the pen width, which is 1 here, so these are 3 points on and 3
    // off.
    guide.setDashPattern({3, 3});
    painter.setPen(guide);
    painter.drawLine(QPointF(0, g.upperGuideY), QPointF(width(), g.upperGuideY));
    painter.drawLine(QPointF(0, g.lowerGuideY), QPointF(width(), g.lowerGuideY));
    painter.setPen(QPen(Palette::showcaseGreen, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(g.history.data(), int(g.history.size()));
    QColor faint = Palette::showcaseGreen;
    faint.setAlphaF(0.5);
    QPen forecast(faint, 2, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
    forecast.setDashPattern({2, 2});  // 4 on, 4 off in points: Qt counts dashes in pen widths
    painter.setPen(forecast);
    painter.drawLine(g.forecastStart, g.forecastEnd);
}
