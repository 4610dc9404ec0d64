/*
 * Draws a comet running round the screen edge and the bloom where it lands, with each picture
 * computed from the elapsed time alone. begin() measures the landing fraction, notes the start and
 * sets two timers: one asks for repaints, the other reports the end. A repaint goes from elapsed()
 * through momentAt(), which yields either a comet or a landing phase, to paintMoment(); still()
 * takes the same route into an image. Until begin() runs, landingF_ holds only its starting value
 * and the elapsed time is 0.
 */
#include "alerts/charge_glow_view.h"

#include "platform/uptime.h"
#include "ui/blur_layer.h"
#include "ui/palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kFrameSeconds = 1.0 / 60;
// The landing fraction's bisection: where it searches, how often it halves, and the short piece
// whose end point stands for the point at a fraction.
constexpr double kLandingLow = 0.05;
constexpr double kLandingHigh = 0.6;
// Each step halves the 0.55 wide range, so 22 steps leave about 0.00000013 of the path.
constexpr int kLandingSteps = 22;
constexpr double kProbeLength = 0.0008;
// The head is a stroke this short, so its round caps make it a dot; landingPoint() uses the same
// length to find the spot where the head stops.
constexpr double kHeadLength = 0.0012;

struct Stroke {
    QList<QPolygonF> parts;
    double width = 0;
    QColor color;
    double opacity = 1;
    Qt::PenCapStyle cap = Qt::RoundCap;
};

// Replaces the colour's own alpha instead of multiplying it.
QColor lit(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return colour;
}

// A pen paints half its width on either side of the line, and one more unit leaves room for soft
// edges. This also gives a level line an area: at width 5 its box is 7 high, so drawGroup()
// doesn't take it for empty.
QRectF boundsOf(const Stroke& stroke) {
    QRectF box;
    for (const QPolygonF& part : stroke.parts) box = box.united(part.boundingRect());
    const double grow = stroke.width / 2 + 1;
    return box.adjusted(-grow, -grow, grow, grow);
}

void draw(QPainter& painter, const Stroke& stroke) {
    // Qt draws a pen of width 0 as a one-pixel line, so such strokes have to be skipped here.
    if (stroke.opacity <= 0 || stroke.width <= 0) return;
    QPen pen(lit(stroke.color, stroke.opacity), stroke.width, Qt::SolidLine, stroke.cap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF& part : stroke.parts) painter.drawPolyline(part);
}

// Strokes drawn into one layer, the layer blurred once as a whole (`radius` 0: not blurred).
void drawGroup(QPainter& target, const QList<Stroke>& strokes, double radius,
               QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver) {
    QRectF area;
    for (const Stroke& stroke : strokes)
        if (!stroke.parts.isEmpty()) area = area.united(boundsOf(stroke));
    if (area.isEmpty()) return;
    // Without blur or a special mode, a layer would add nothing. Any other mode needs one, so that
    // the strokes are first joined normally and the mode then applies once to the whole group.
    if (radius <= 0 && mode == QPainter::CompositionMode_SourceOver) {
        for (const Stroke& stroke : strokes) draw(target, stroke);
        return;
    }
    // The layer extends past the strokes by the blur's reach, or the glow would be cut off at its
    // edge.
    const double reach = BlurLayer::reach(radius);
    BlurLayer layer(target, area.adjusted(-reach, -reach, reach, reach));
    for (const Stroke& stroke : strokes) draw(layer.painter(), stroke);
    if (radius > 0) layer.blur(radius);
    target.save();
    target.setCompositionMode(mode);
    layer.drawInto(target);
    target.restore();
}

// A filled shape blurred by `radius`.
void drawBlurredShape(QPainter& target, const QPainterPath& shape, const QColor& colour, double opacity,
                      double radius) {
    if (opacity <= 0 || shape.isEmpty()) return;
    const double reach = BlurLayer::reach(radius) + 1;
    const QRectF area = shape.boundingRect().adjusted(-reach, -reach, reach, reach);
    const QColor fill = lit(colour, opacity);
    auto paint = [&](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(shape);
    };
    if (radius <= 0) {
        target.save();
        target.setRenderHint(QPainter::Antialiasing);
        paint(target);
        target.restore();
        return;
    }
    paintBlurred(target, area, radius, paint);
}

QPainterPath circle(QPointF center, double diameter) {
    QPainterPath path;
    path.addEllipse(center, diameter / 2, diameter / 2);
    return path;
}

QPainterPath roundedBox(QPointF center, QSizeF size, double corner) {
    QPainterPath path;
    path.addRoundedRect(
        QRectF(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height()),
        corner, corner);
    return path;
}

}  // namespace

// path_ is built from config_, so config_ must stay declared before path_ in the class.
ChargeGlowView::ChargeGlowView(Config config, std::function<void()> onFinished, Scheduler& scheduler,
                               Uptime& uptime, QWidget* parent)
    : QWidget(parent),
      config_(std::move(config)),
      onFinished_(std::move(onFinished)),
      scheduler_(scheduler),
      uptime_(uptime),
      path_(edgePath()) {
    setObjectName(QStringLiteral("chargeGlowView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(config_.size.toSize());
}

ChargeGlowView::~ChargeGlowView() {
    *alive_ = false;
}

qint64 ChargeGlowView::clampedLaps(qint64 laps) {
    return std::clamp<qint64>(laps, 1, 3);
}

// Two laps at scale 1 take 0.9 × 2 + 1.3 = 3.1 s; with the default bloom and the tail,
// finishSeconds() is then 4.2 s.
double ChargeGlowView::travelSeconds(qint64 laps, double speedScale) {
    return (0.9 * static_cast<double>(clampedLaps(laps)) + 1.3) * speedScale;
}

// Bisects for the fraction whose point has the target's x. This relies on x growing with the
// fraction between kLandingLow and kLandingHigh; if the path's start or direction changes, those
// limits must change too.
double ChargeGlowView::landingFraction() const {
    const double target = config_.notch ? config_.notch->center().x() : config_.size.width() * 0.5;
    double low = kLandingLow, high = kLandingHigh;
    for (int i = 0; i < kLandingSteps; ++i) {
        const double mid = (low + high) / 2;
        const std::optional<QPointF> point = path_.endOfTrim(std::max(0.0, mid - kProbeLength), mid);
        if (!point) {
            (target > 0 ? low : high) = mid;
            continue;
        }
        (point->x() < target ? low : high) = mid;
    }
    return (low + high) / 2;
}

double ChargeGlowView::elapsed() const {
    return start_ ? uptime_.seconds() - *start_ : 0;
}

// Previews come first and ignore the time, a landing preview winning over a head preview. After
// the travel time the phase runs from 0 to 1 over the bloom: with 3.1 s of travel and 0.9 s of
// bloom, 3.55 s gives 0.5.
ChargeGlowView::Moment ChargeGlowView::momentAt(double e) const {
    if (config_.previewLandingT) return {std::nullopt, *config_.previewLandingT};
    if (config_.previewHead) return {Comet{*config_.previewHead, config_.trailMax, 1}, std::nullopt};
    const double travel = travelSeconds();
    if (e > travel) return {std::nullopt, std::min(1.0, (e - travel) / config_.bloom)};
    const double laps = static_cast<double>(clampedLaps(config_.laps));
    const double p = travel > 0 ? std::min(1.0, std::max(0.0, e) / travel) : 1;
    // A small linear share is mixed into the smooth curve, so the speed doesn't fall to zero at
    // either end. The result still runs from exactly 0 to 1.
    const double eased = 0.08 * p + 0.92 * (6 * std::pow(p, 5) - 15 * std::pow(p, 4) + 10 * std::pow(p, 3));
    // The extra part of a lap makes the head stop at the landing fraction: 2 laps and 0.3 end at
    // 2.3, which is head 0.3.
    const double total = laps + landingF_;
    const double run = eased * total;
    const double head = run - std::floor(run);
    // The trail can't be longer than the distance run so far, and it shrinks over the last
    // collapseDist laps. With 0.15 laps left of 0.3, a trail of 0.17 becomes 0.085. The floor
    // keeps it from reaching zero.
    const double trail = std::max(
        0.0001, std::min(run, config_.trailMax) * std::min((total - run) / config_.collapseDist, 1.0));
    const double pulse = 1 + 0.07 * std::sin(2 * std::numbers::pi * 2.2 * e);
    return {Comet{head, trail, pulse}, std::nullopt};
}

QColor ChargeGlowView::blend(const QColor& from, const QColor& to, double amount) {
    const double t = std::clamp(amount, 0.0, 1.0);
    auto mix = [t](double a, double b) { return static_cast<float>(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

// Neighbouring ranges share the colour at their border, so the ramp has no jump. At 0.245 the
// colour is halfway from bright to brand.
QColor ChargeGlowView::rampColor(double x) const {
    const QColor& white = Palette::white;
    const QColor bright = config_.palette.bright.toQColor(), brand = config_.palette.brand.toQColor(),
                 deep = config_.palette.deep.toQColor();
    if (x < 0.07) return blend(white, bright, x / 0.07);
    if (x < 0.42) return blend(bright, brand, (x - 0.07) / 0.35);
    return blend(brand, deep, (x - 0.42) / 0.58);
}

void ChargeGlowView::begin() {
    if (begun_) return;
    begun_ = true;
    // Must come before the preview check and the start time, because momentAt() builds the length
    // of the run from it.
    landingF_ = landingFraction();
    if (config_.previewHead || config_.previewLandingT) return;
    start_ = uptime_.seconds();
    // The timer only asks for a repaint. Positions come from uptime, so late frames skip ahead and
    // don't slow the comet.
    frameTimer_ = scheduler_.repeating(kFrameSeconds, 0, this, [this] { update(); });
    std::weak_ptr<bool> alive = alive_;
    scheduler_.after(finishSeconds(), this, [this, alive] {
        // stop() doesn't cancel this call; it clears the frame timer and sets finished_, and
        // either one makes the call return here.
        if (alive.expired() || finished_ || !frameTimer_) return;
        finished_ = true;
        // Cleared before the callback, so isRunning() is already false inside it.
        frameTimer_.reset();
        if (onFinished_) onFinished_();
    });
}

void ChargeGlowView::stop() {
    frameTimer_.reset();
    finished_ = true;
}

// Later show events don't restart the run, because begin() acts only once.
void ChargeGlowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    begin();
}

void ChargeGlowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMoment(painter, momentAt(elapsed()));
}

QImage ChargeGlowView::still(double scale) const {
    QImage image((config_.size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // With the pixel ratio set, the painter works in the view's points while the image holds scale
    // times as many pixels.
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    paintMoment(painter, momentAt(elapsed()));
    return image;
}

void ChargeGlowView::paintMoment(QPainter& painter, const Moment& moment) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (moment.comet) paintComet(painter, *moment.comet);
    if (moment.landing) paintLanding(painter, *moment.landing);
    painter.restore();
}

// Paints from back to front: the dark backdrop, the wide glow, three narrower cores and then the
// head. Ranges start below 0 when the trail reaches back over the path's start: head 0.05 with
// trail 0.17 begins at -0.12, which piece() has to accept.
void ChargeGlowView::paintComet(QPainter& painter, const Comet& comet) const {
    const double h = comet.head, L = comet.trail, k = comet.pulse;
    auto piece = [this](double from, double to) { return path_.piece(from, to); };
    const QColor bright = config_.palette.bright.toQColor(), brand = config_.palette.brand.toQColor(),
                 deep = config_.palette.deep.toQColor();

    if (config_.backdrop) {
        constexpr int kBackdropStrokes = 8;
        // The shade is a little longer than the trail: 0.17 gives 0.21.
        const double K = std::min(0.5, 1.2 * L + 0.006);
        QList<Stroke> strokes;
        for (int i = 0; i < kBackdropStrokes; ++i) {
            const double m = (i + 0.5) / kBackdropStrokes;
            // Flat caps keep neighbouring strips from overlapping, which would show as darker
            // bands at the joints; the blur then softens the steps between them.
            strokes << Stroke{piece(h - K * (i + 1) / kBackdropStrokes, h - K * i / kBackdropStrokes),
                              38 - 22 * m, Palette::black, 0.66 * std::pow(1 - m, 1.25), Qt::FlatCap};
        }
        drawGroup(painter, strokes, 10);
    }

    QList<Stroke> glow;
    const int n = std::max(1, config_.segments);
    for (int i = 0; i < n; ++i) {
        const double m = (i + 0.5) / n;
        // The width falls from about 31 at the head to about 3 at the tail, while the opacity
        // fades to nearly nothing.
        glow << Stroke{piece(h - L * (i + 1) / n, h - L * i / n), 2.5 * (12.5 - 11.3 * std::pow(m, 0.9)),
                       rampColor(m), 0.6 * std::pow(1 - m, 1.35), Qt::FlatCap};
    }
    drawGroup(painter, glow, 12);

    // The three cores all end at the head but get shorter, brighter and sharper, so the light
    // grows hotter towards it.
    drawGroup(painter, {Stroke{piece(h - L, h), 5, deep, 0.55}}, 2);
    drawGroup(painter, {Stroke{piece(h - 0.62 * L, h), 5.5, brand, 0.85}}, 1.4);
    drawGroup(painter, {Stroke{piece(h - 0.3 * L, h), 4.5, bright, 1}}, 0.9);

    // The head: its layers blurred each on its own, the group added to what lies below as light.
    const QList<QPolygonF> head = piece(std::max(0.0, h - kHeadLength), h);
    QRectF area;
    for (const QPolygonF& part : head) area = area.united(part.boundingRect());
    if (head.isEmpty()) return;
    // Has to cover the widest head stroke and the largest blur used below; raise it along with
    // them, or the glow gets a hard edge.
    const double reach = 30 * k / 2 + BlurLayer::reach(13) + 2;
    BlurLayer group(painter, area.adjusted(-reach, -reach, reach, reach));
    drawGroup(group.painter(), {Stroke{head, 30 * k, brand, 0.75}}, 13);
    drawGroup(group.painter(), {Stroke{head, 17 * k, bright, 0.95}}, 5);
    drawGroup(group.painter(), {Stroke{head, 10.5 * k, Palette::white, 1}}, 0.6);
    draw(group.painter(), Stroke{head, 4.5 * k, Palette::white, 1});
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    group.drawInto(painter);
    painter.restore();
}

std::optional<QPointF> ChargeGlowView::landingPoint() const {
    const bool preview = config_.previewHead || config_.previewLandingT;
    // A preview may be painted before begin() has measured anything, so it measures here. A run
    // uses the stored value, which puts the bloom exactly where the head stopped.
    const double f = preview ? landingFraction() : landingF_;
    return path_.endOfTrim(std::max(0.0, f - kHeadLength), f);
}

void ChargeGlowView::paintLanding(QPainter& painter, double t) const {
    const QPointF point = landingPoint().value_or(QPointF(config_.size.width() * 0.5, config_.inset));
    const QColor bright = config_.palette.bright.toQColor(), brand = config_.palette.brand.toQColor();
    // Spreads quickly, then slows, and is complete at 0.32; at 0.16 it is already 0.75.
    const double grow = t <= 0 ? 0 : 1 - std::pow(1 - std::min(1.0, t / 0.32), 2);
    const double fade = t < 0.72 ? 1 : 1 - (t - 0.72) / 0.28;
    // Half a sine wave: zero at 0.1 and 0.72, with its peak at 0.41.
    const double ring = (t >= 0.1 && t <= 0.72) ? std::sin(std::numbers::pi * (t - 0.1) / 0.62) : 0;

    const double u = t / 0.16;
    // The opening flash: two discs widen while they fade, and both are gone at phase 0.16.
    if (u < 1) {
        const double g = 1 - (1 - u) * (1 - u);
        drawBlurredShape(painter, circle(point, 14 + 52 * g), Palette::white, 0.95 * (1 - u), 11);
        drawBlurredShape(painter, circle(point, 30 + 90 * g), bright, 0.95 * (1 - u), 22);
    }
    if (config_.notch && config_.notch->width() > 0) {
        const CometPath outline = notchOutline();
        // Opens from the middle of the outline towards both ends: a grow of 0.75 shows 0.125 to
        // 0.875.
        const QPolygonF spread = outline.trimmed(0.5 - grow / 2, 0.5 + grow / 2);
        if (!spread.isEmpty()) {
            drawGroup(painter, {Stroke{{spread}, 13, bright, 0.85 * fade}}, 10);
            drawGroup(painter, {Stroke{{spread}, 4.5, blend(Palette::white, bright, t / 0.6), fade}}, 0.5);
        }
        const QRectF& notch = *config_.notch;
        const double midX = notch.center().x();
        // The halo swells with ring, up to 20% wider and 45% taller. Its centre is worked out from
        // the notch's height alone, so the notch is taken to start at the top edge. While ring is
        // 0 the opacity is 0 and nothing is drawn.
        drawBlurredShape(
            painter,
            roundedBox({midX, notch.height() / 2 + config_.inset + 3},
                       {(notch.width() + 30) * (1 + 0.2 * ring), (notch.height() + 22) * (1 + 0.45 * ring)},
                       14),
            brand, 0.62 * ring * fade, 22);
        drawBlurredShape(painter,
                         roundedBox({midX, notch.height() / 2 + config_.inset + 1},
                                    {notch.width() + 10, notch.height() + 8}, 11),
                         bright, 0.3 * ring * fade, 12);
    }
    // A white core shrinks and fades for the whole bloom: at phase 0.5 it is 5 across with opacity
    // 0.25, and at 1 it isn't drawn.
    drawBlurredShape(painter, circle(point, std::max(2.0, 10 * (1 - t))), Palette::white, (1 - t) * (1 - t),
                     0.5);
}
