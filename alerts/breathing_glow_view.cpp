#include "alerts/breathing_glow_view.h"

#include "platform/uptime.h"
#include "ui/view_appearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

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

}  // namespace

BreathingGlowView::BreathingGlowView(Uptime* uptime)
    : uptime_(uptime != nullptr ? *uptime : Uptime::system()) {
    setObjectName(QStringLiteral("breathingGlow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    ticker_.setInterval(kFrameMilliseconds);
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
    return QRectF(QPointF(pixels.topLeft()) / scale, QSizeF(pixels.size()) / scale).toAlignedRect();
}

void BreathingGlowView::advance() {
    if (BreathingGlowFrames::stepOf(phaseAt(now())) == shownStep_) return;
    const QRect area = glowArea();
    if (area.isEmpty())
        update();
    else
        update(area);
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
    const Appearance appearance = ViewAppearance::of(this);
    appliedAppearance_ = appearance;
    const QColor resolved = color_.resolve(appearance);
    line.backgroundColor = resolved;
    line.shadowColor = resolved;
    halo.shadowColor = resolved;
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
    if (!isInWindow()) {
        updateTicker();
        return;
    }
    running = true;
    if (!frozenPhase_) {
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
    if (event->type() == QEvent::ParentChange) movedWindow();
    return handled;
}

void BreathingGlowView::movedWindow() {
    if (isInWindow()) {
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
}

void BreathingGlowView::layOutLayers() {
    halo.frame = QRectF(rect());
    line.frame = QRectF(width() / 2.0 - kLineWidth / 2, 0, kLineWidth, height());
}

void BreathingGlowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appliedAppearance_ != ViewAppearance::of(this)) applyColors();
    updateTicker();
}

void BreathingGlowView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTicker();
    frames_.clear();  // drawn again when it shows
}

void BreathingGlowView::updateTicker() {
    const bool breathes = running && line.animation(breatheKey) != nullptr;
    if (breathes && isVisible()) {
        if (!ticker_.isActive()) ticker_.start();
    } else {
        ticker_.stop();
    }
}

void BreathingGlowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QTransform device = painter.deviceTransform();
    const double scale = std::max(std::hypot(device.m11(), device.m12()), 1e-3);
    // Drawn once per size, scale and colour; the same key again costs nothing.
    frames_.prepare({QSizeF(size()), scale, line.backgroundColor});
    const double phase = phaseAt(now());
    shownStep_ = BreathingGlowFrames::stepOf(phase);
    const QImage& picture = frames_.at(phase);
    if (picture.isNull()) return;
    painter.drawImage(QPointF(frames_.reach().topLeft()) / scale, picture);
}

BreathingGlowView* BreathingGlowLine::makeView(QWidget* parent) const {
    auto* view = new BreathingGlowView;
    view->setParent(parent);
    updateView(*view);
    return view;
}

void BreathingGlowLine::updateView(BreathingGlowView& view) const {
    view.configure(color, frozenPhase);
}

void BreathingGlowLine::dismantleView(BreathingGlowView& view) {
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
    static const bool requested = oldGlowRequested(QCoreApplication::arguments());
    return requested;
}

std::optional<double> BreathingGlowLine::qaGlowPhase() {
    static const std::optional<double> phase = glowPhaseRequested(QCoreApplication::arguments());
    return phase;
}
