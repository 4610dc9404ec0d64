/*
 * Animates a single number for a painted view. Each motion is built as a Qt animation from a known
 * start value, then replaces the running one through jump and is started by run. Values reach the
 * view by one path, step, which stores the number and asks for a repaint. An animation deletes
 * itself once stopped, and the guarded pointer to it then turns null.
 */
#include "windows/view_motion.h"

#include "ui/spring_animation.h"

#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

namespace {

constexpr double kMillisecondsPerSecond = 1000;

int milliseconds(double seconds) {
    return static_cast<int>(std::lround(std::max(0.0, seconds) * kMillisecondsPerSecond));
}

QEasingCurve cubicBezier(double x1, double y1, double x2, double y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

}  // namespace

ViewMotion::ViewMotion(QWidget& view, double value)
    : QObject(&view), view_(view), value_(value), target_(value) {}

bool ViewMotion::isRunning() const {
    return running_ && running_->state() == QAbstractAnimation::Running;
}

// The value arrives as a copy, so jump(value_) freezes the figure where it stands. step comes last
// so that anything the stopping motion still reports is overwritten.
void ViewMotion::jump(double value) {
    if (running_) {
        running_->stop();
        delete running_.data();
    }
    target_ = value;
    step(value);
}

void ViewMotion::ease(double target, const QEasingCurve& curve, double seconds, double delaySeconds) {
    auto* tween = new QVariantAnimation;
    tween->setStartValue(value_);
    tween->setEndValue(target);
    tween->setDuration(std::max(1, milliseconds(seconds)));
    tween->setEasingCurve(curve);
    connect(tween, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { step(v.toDouble()); });
    jump(value_);
    // Must follow jump, which has just made the current value the target.
    target_ = target;
    run(delayed(tween, delaySeconds), target);
}

void ViewMotion::spring(double target, double responseSeconds, double dampingFraction, double delaySeconds) {
    auto* spring = new SpringAnimation(responseSeconds, dampingFraction);
    spring->setStartValue(value_);
    spring->setEndValue(target);
    connect(spring, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { step(v.toDouble()); });
    jump(value_);
    target_ = target;
    run(delayed(spring, delaySeconds), target);
}

void ViewMotion::swing(double from, double to, const QEasingCurve& curve, double seconds) {
    auto* group = new QSequentialAnimationGroup;
    for (const auto& [a, b] : {std::pair{from, to}, std::pair{to, from}}) {
        auto* leg = new QVariantAnimation;
        leg->setStartValue(a);
        leg->setEndValue(b);
        // At least one millisecond per leg, so a zero or negative length cannot make an endless
        // loop with no duration.
        leg->setDuration(std::max(1, milliseconds(seconds)));
        leg->setEasingCurve(curve);
        connect(leg, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { step(v.toDouble()); });
        group->addAnimation(leg);
    }
    group->setLoopCount(-1);
    jump(from);
    // The starting end is the target, so finish brings a swing home: one between 0.2 and 0.8,
    // stopped at 0.5, returns to 0.2.
    target_ = from;
    run(group, from);
}

QAbstractAnimation* ViewMotion::delayed(QAbstractAnimation* animation, double delaySeconds) {
    if (delaySeconds <= 0) return animation;
    auto* group = new QSequentialAnimationGroup;
    // A delay of 0.25 becomes a 250 ms pause, during which the figure holds its value. The group
    // owns both parts.
    group->addAnimation(new QPauseAnimation(milliseconds(delaySeconds)));
    group->addAnimation(animation);
    return group;
}

void ViewMotion::finish() {
    jump(target_);
}

void ViewMotion::run(QAbstractAnimation* animation, double restValue) {
    animation->setParent(this);
    running_ = animation;
    // Lands exactly on the rest value, whatever the last frame gave.
    connect(animation, &QAbstractAnimation::finished, this, [this, restValue] { step(restValue); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ViewMotion::step(double value) {
    value_ = value;
    // This only schedules a paint, so several steps before the next frame can share one repaint.
    view_.update();
}

QEasingCurve ViewMotion::easeOut() {
    return cubicBezier(0, 0, 0.58, 1);
}

QEasingCurve ViewMotion::easeInOut() {
    return cubicBezier(0.42, 0, 0.58, 1);
}
