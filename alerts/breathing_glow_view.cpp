/*
 * Draws a glowing line whose phase is read from a clock, so a late or skipped frame does not slow
 * the breath. `configure` or a new parent leads to `restartBreathing`, which installs the
 * animations; from then on a single-shot timer calls `advance`, which repaints when a visible step
 * has passed and sets the next wait. `paintEvent` lays down the underlay's picture, the glow, the
 * line and the overlay in that order and notes the step it showed. The pictures of underlay and
 * line are kept between frames until something they depend on changes.
 */
#include "alerts/breathing_glow_view.h"

#include "platform/uptime.h"
#include "ui/view_appearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The same straight interpolation between rest and peak as in `BreathingGlowFrames::drawn`; the
// two must agree, or the layers' values would no longer match the pictures. Phase 0.5 gives 0.725.
double lineOpacity(double phase) {
    return BreathingGlowView::kRestOpacity +
           (BreathingGlowView::kPeakOpacity - BreathingGlowView::kRestOpacity) * phase;
}

double lineRadius(double phase) {
    return BreathingGlowView::kRestRadius +
           (BreathingGlowView::kPeakRadius - BreathingGlowView::kRestRadius) * phase;
}

AnimationGroup breathGroup(double fromOpacity, double toOpacity, double fromRadius, double toRadius,
                           double now) {
    AnimationGroup group;
    group.duration = BreathingGlowView::kHalfCycleSeconds;
    group.autoreverses = true;
    group.repeatCount = kRepeatForever;
    group.timingFunction = TimingFunctions::easeInEaseOut;
    group.animations = {{GlowLayer::shadowOpacityKey, fromOpacity, toOpacity},
                        {GlowLayer::shadowRadiusKey, fromRadius, toRadius}};
    group.beginSeconds = now;
    return group;
}

// The points of a view `points` in size, drawn in `picture` at `scale` pixels a point, whose
// pixels are all opaque.
QRegion opaquePoints(const QImage& picture, double scale, const QSize& points) {
    // At a fractional scale neighbouring points share a pixel: at 1.5, point 0 touches pixels 0
    // and 1, point 1 pixels 1 and 2. A point counts as opaque when each pixel it touches is.
    const auto first = [scale](int point) { return static_cast<int>(std::floor(point * scale)); };
    const auto end = [scale](int point, int limit) {
        return std::min(limit, static_cast<int>(std::ceil((point + 1) * scale)));
    };
    QList<QRect> runs;
    for (int y = 0; y < points.height(); ++y) {
        const int top = first(y);
        const int bottom = end(y, picture.height());
        int start = -1;
        // One step past the last column, where `opaque` is false, closes a run that reaches the
        // right edge.
        for (int x = 0; x <= points.width(); ++x) {
            bool opaque = x < points.width() && top < bottom;
            if (opaque) {
                const int left = first(x);
                const int right = end(x, picture.width());
                opaque = left < right;
                for (int row = top; row < bottom && opaque; ++row) {
                    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
                    for (int column = left; column < right && opaque; ++column) opaque = qAlpha(line[column]) == 255;
                }
            }
            if (opaque && start < 0) start = x;
            if (!opaque && start >= 0) {
                runs.append(QRect(start, y, x - start, 1));
                start = -1;
            }
        }
    }
    QRegion region;
    // `setRects` needs rectangles sorted by row and then by column, without overlap; the scan
    // yields them in that order.
    region.setRects(runs.constData(), static_cast<int>(runs.size()));
    return region;
}

// A transparent picture of `width` by `height` pixels (at least one each) at `scale` pixels a point.
QImage blankPixels(int width, int height, double scale) {
    QImage picture(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    return picture;
}

// The same for a view `points` in size.
QImage blankPicture(const QSize& points, double scale) {
    return blankPixels(static_cast<int>(std::ceil(points.width() * scale)),
                       static_cast<int>(std::ceil(points.height() * scale)), scale);
}

}  // namespace

BreathingGlowView::BreathingGlowView(Uptime* uptime)
    : uptime_(uptime != nullptr ? *uptime : Uptime::system()) {
    setObjectName(QStringLiteral("breathingGlow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    ticker_.setInterval(kFrameMilliseconds);
    ticker_.setSingleShot(true);
    ticker_.setTimerType(Qt::CoarseTimer);
    connect(&ticker_, &QTimer::timeout, this, &BreathingGlowView::advance);
    layOutLayers();
}

double BreathingGlowView::now() const {
    return uptime_.seconds();
}

double BreathingGlowView::phaseAt(double seconds) const {
    if (const AnimationGroup* breath = line.animation(breatheKey)) return breath->progressAt(seconds);
    return frozenPhase_.value_or(0);
}

QRect BreathingGlowView::glowArea() const {
    if (!frames_.isPrepared()) return {};
    const QRect pixels = frames_.reach();
    const double scale = frames_.key().scale;
    // Rounded outwards, so no glowing pixel is missed: at scale 1.5, pixels 4 to 10 span 2.67 to
    // 7.33 in points and give points 2 to 7.
    return QRectF(QPointF(pixels.topLeft()) / scale, QSizeF(pixels.size()) / scale).toAlignedRect();
}

void BreathingGlowView::advance() {
    const double seconds = now();
    // Drawn at once: a frame asked for later would wake the event loop a second time.
    if (visibleStepOf(phaseAt(seconds)) != shownStep_) {
        const QRect area = glowArea();
        if (area.isEmpty())
            repaint();
        else
            repaint(area);
    }
    if (!isTicking() && breathesInSight()) ticker_.start(millisecondsToNextStep(seconds));
}

int BreathingGlowView::visibleStepOf(double phase) {
    return static_cast<int>(std::lround(std::clamp(phase, 0.0, 1.0) * kVisibleSteps));
}

int BreathingGlowView::millisecondsToNextStep(double seconds) const {
    constexpr int kSearchMilliseconds = 10;
    const int step = visibleStepOf(phaseAt(seconds));
    int wait = kFrameMilliseconds;
    // Looks ahead on the clock without drawing. A swing of 2800 ms in 32 steps averages 87.5 ms a
    // step; in the slow parts near the turns the search may end at 400 ms, and the next look may
    // then find the same step and draw nothing.
    while (wait < kLongestFrameMilliseconds && visibleStepOf(phaseAt(seconds + wait / 1000.0)) == step)
        wait += kSearchMilliseconds;
    return wait;
}

void BreathingGlowView::configure(const DynamicColor& color, std::optional<double> frozenPhase) {
    const bool restart = frozenPhase != frozenPhase_ || !running;
    color_ = color;
    frozenPhase_ = frozenPhase;
    wanted = true;
    applyColors();
    if (restart) restartBreathing();
}

void BreathingGlowView::applyColors() {
    const QColor resolved = color_.resolve(ViewAppearance::of(this));
    line.backgroundColor = resolved;
    line.shadowColor = resolved;
    halo.shadowColor = resolved;
    // The line's picture has the colour in it. The glow's pictures need no reset here: the colour
    // is part of the key that `paintEvent` hands to `prepare`.
    line_ = QImage();
    update();
}

void BreathingGlowView::restartBreathing() {
    running = false;
    halo.removeAllAnimations();
    line.removeAllAnimations();
    const double phase = frozenPhase_.value_or(0);
    line.shadowOpacity = lineOpacity(phase);
    line.shadowRadius = lineRadius(phase);
    halo.shadowOpacity = lineOpacity(phase) * kHaloOpacityScale;
    halo.shadowRadius = lineRadius(phase) * kHaloRadiusScale;
    update();
    // Without a parent the layers hold the values but no animation; `movedWindow` comes back here
    // once there is one, if `wanted` is set.
    if (!isInWindow()) {
        updateTicker();
        return;
    }
    running = true;
    if (!frozenPhase_) {
        // One start time serves both layers, or the halo would run out of step with the line. When
        // frozen, `running` is true without an animation, which keeps the timer off.
        const double start = now();
        line.addAnimation(breatheKey,
                          breathGroup(kRestOpacity, kPeakOpacity, kRestRadius, kPeakRadius, start));
        halo.addAnimation(breatheKey,
                          breathGroup(kRestOpacity * kHaloOpacityScale, kPeakOpacity * kHaloOpacityScale,
                                      kRestRadius * kHaloRadiusScale, kPeakRadius * kHaloRadiusScale, start));
    }
    updateTicker();
}

bool BreathingGlowView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (ViewAppearance::changes(event)) applyColors();
    if (event->type() == QEvent::ParentChange) movedWindow();
    return handled;
}

void BreathingGlowView::movedWindow() {
    if (isInWindow()) {
        // An unfrozen breath begins anew from rest, also when the view passes straight from one
        // parent to another.
        if (wanted) restartBreathing();
        return;
    }
    running = false;
    halo.removeAllAnimations();
    line.removeAllAnimations();
    updateTicker();
}

void BreathingGlowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutLayers();
    line_ = QImage();
    takeUnderlay();
}

void BreathingGlowView::layOutLayers() {
    halo.frame = QRectF(rect());
    line.frame = QRectF(width() / 2.0 - kLineWidth / 2, 0, kLineWidth, height());
}

void BreathingGlowView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Underlay and gaps are painted in the parent's coordinates, so another place in the parent
    // shows another part of them.
    line_ = QImage();
    takeUnderlay();
}

void BreathingGlowView::setUnderlay(Underlay paint) {
    underlay_ = std::move(paint);
    takeUnderlay();
    update();
}

void BreathingGlowView::underlayChanged() {
    if (!underlay_) return;
    takeUnderlay();
    update();
}

void BreathingGlowView::setLineGaps(Underlay erase) {
    lineGaps_ = std::move(erase);
    lineGapsChanged();
}

void BreathingGlowView::lineGapsChanged() {
    line_ = QImage();
    update();
}

void BreathingGlowView::setOverlay(Underlay paint) {
    overlay_ = std::move(paint);
    update();
}

void BreathingGlowView::takeUnderlay() {
    under_ = underlay_ ? drawnUnderlay(devicePixelRatioF()) : QImage();
    opaque_ = underlay_ ? opaquePoints(under_, under_.devicePixelRatio(), size()) : QRegion();
    applyMask();
}

QImage BreathingGlowView::drawnUnderlay(double scale) const {
    QImage picture = blankPicture(size(), scale);
    QPainter painter(&picture);
    // Shifts the parent's coordinates so that the view's corner falls on the picture's corner. The
    // callers make sure `underlay_` is set; calling an empty one would throw.
    painter.translate(-QPointF(pos()));
    underlay_(painter);
    painter.end();
    return picture;
}

QImage BreathingGlowView::drawnLine(double scale) const {
    // Only the columns of pixels the line touches: a frame draws this picture again.
    const int first = static_cast<int>(std::floor(line.frame.left() * scale));
    // In a view 25 points wide at scale 1.5 the line runs from pixel 17.25 to 20.25: columns 17 to
    // 20, four of them, the outer two partly covered and so fainter.
    const int end = static_cast<int>(std::ceil(line.frame.right() * scale));
    QImage picture = blankPixels(end - first, static_cast<int>(std::ceil(height() * scale)), scale);
    picture.setOffset(QPoint(first, 0));  // where it lies in the view, in pixels
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-first / scale, 0);
    painter.fillRect(line.frame, line.backgroundColor);
    if (lineGaps_) {
        // Added to the shift above, so the gaps meet the line at its place in the parent. They
        // erase in the line's own picture, and the glow, painted separately, stays whole.
        painter.translate(-QPointF(pos()));
        lineGaps_(painter);
    }
    painter.end();
    return picture;
}

// Over an underlay the view claims only the points it paints whole; where the underlay lets
// what lies beneath show through (a rounded corner), the glow is left out. With no such point
// it is see-through like a view without an underlay.
void BreathingGlowView::applyMask() {
    const bool paintsWhole = underlay_ && !opaque_.isEmpty();
    const QRegion mask = paintsWhole ? opaque_ : QRegion();
    // The attribute tells Qt not to paint what lies beneath, and `paintEvent` reads it to decide
    // whether the underlay's picture goes down first. It must change together with the mask, which
    // shuts out the points the view does not cover.
    setAttribute(Qt::WA_OpaquePaintEvent, paintsWhole);
    if (mask != this->mask()) setMask(mask);
}

void BreathingGlowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTicker();
}

void BreathingGlowView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTicker();
    // The animations stay, so a view shown again stands where the clock has brought the breath.
    frames_.clear();  // drawn again when it shows
}

bool BreathingGlowView::breathesInSight() const {
    return running && line.animation(breatheKey) != nullptr && isVisible();
}

void BreathingGlowView::updateTicker() {
    if (breathesInSight()) {
        if (!ticker_.isActive()) ticker_.start();
    } else {
        ticker_.stop();
    }
}

void BreathingGlowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QTransform device = painter.deviceTransform();
    // Pixels per point as the painter has them, which may differ from the widget's own ratio when
    // it is rendered elsewhere; the lower bound keeps the divisions below from dividing by zero.
    const double scale = std::max(std::hypot(device.m11(), device.m12()), 1e-3);
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        if (under_.isNull() || under_.devicePixelRatio() != scale) under_ = drawnUnderlay(scale);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(), under_);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Drawn once per size, scale and colour; the same key again costs nothing.
    frames_.prepare({QSizeF(size()), scale, line.backgroundColor});
    const double phase = phaseAt(now());
    shownStep_ = visibleStepOf(phase);
    const QImage& picture = frames_.at(phase);
    if (!picture.isNull()) painter.drawImage(QPointF(frames_.reach().topLeft()) / scale, picture);
    if (line_.isNull() || line_.devicePixelRatio() != scale) line_ = drawnLine(scale);
    painter.drawImage(QPointF(line_.offset()) / scale, line_);
    if (overlay_) {
        painter.translate(-QPointF(pos()));
        overlay_(painter);
    }
}

BreathingGlowView* BreathingGlowLine::makeView(QWidget* parent) const {
    auto* view = new BreathingGlowView;
    // The parent comes before the configuration: `configure` then finds a window and the breath
    // starts at once. The parent deletes the view as its child; without a parent it belongs to the
    // caller.
    view->setParent(parent);
    updateView(*view);
    return view;
}

void BreathingGlowLine::updateView(BreathingGlowView& view) const {
    view.configure(color, frozenPhase);
}

void BreathingGlowLine::dismantleView(BreathingGlowView& view) {
    // Cleared, so a later change of parent does not start the breath again. The view is neither
    // hidden nor deleted here and goes on showing its frozen phase or the rest state.
    view.wanted = false;
    view.running = false;
    view.halo.removeAllAnimations();
    view.line.removeAllAnimations();
    view.updateTicker();
    view.update();
}

bool BreathingGlowLine::oldGlowRequested(const QStringList& commandLine) {
    return commandLine.contains(QStringLiteral("--qaoldglow"));
}

std::optional<double> BreathingGlowLine::glowPhaseRequested(const QStringList& commandLine) {
    const qsizetype at = commandLine.indexOf(QStringLiteral("--qaglowphase"));
    if (at < 0 || at + 1 >= commandLine.size()) return std::nullopt;
    const QString& word = commandLine.at(at + 1);
    if (word == QLatin1String("rest")) return 0.0;
    if (word == QLatin1String("peak")) return 1.0;
    return std::nullopt;
}

bool BreathingGlowLine::qaOldGlow() {
    // Read once and kept for the process, so the application object must exist before the first
    // call.
    static const bool requested = oldGlowRequested(QCoreApplication::arguments());
    return requested;
}

std::optional<double> BreathingGlowLine::qaGlowPhase() {
    static const std::optional<double> phase = glowPhaseRequested(QCoreApplication::arguments());
    return phase;
}
