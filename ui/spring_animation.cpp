/*
 * Computes a damped spring in closed form and plays it through QVariantAnimation. The constructor
 * takes the duration from settlingSeconds; at each step interpolated turns the progress back into
 * elapsed seconds and asks position how much of the distance is covered. drive ties those steps to
 * a widget's number and its repaint.
 */
#include "ui/spring_animation.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// The swing is over once it is within this fraction of the distance.
constexpr double kSettledFraction = 0.001;
constexpr double kMillisecondsPerSecond = 1000;
}  // namespace

SpringAnimation::SpringAnimation(double responseSeconds, double dampingFraction, QObject* parent)
    : QVariantAnimation(parent), responseSeconds_(responseSeconds), dampingFraction_(dampingFraction) {
    setDuration(static_cast<int>(
        std::ceil(settlingSeconds(responseSeconds, dampingFraction) * kMillisecondsPerSecond)));
}

void SpringAnimation::drive(QWidget& widget, QPointer<SpringAnimation>& running, double& value, double target,
                            double responseSeconds, double dampingFraction) {
    auto* animation = new SpringAnimation(responseSeconds, dampingFraction, &widget);
    animation->setStartValue(value);
    animation->setEndValue(target);
    // The step writes through references, so value must live as long as widget, whose end drops
    // the connection.
    QObject::connect(animation, &QVariantAnimation::valueChanged, &widget,
                     [&widget, &value](const QVariant& step) {
                         value = step.toDouble();
                         widget.update();
                     });
    running = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

double SpringAnimation::settlingSeconds(double responseSeconds, double dampingFraction) {
    const double omega = 2 * std::numbers::pi / responseSeconds;
    // Solves exp(-damping * omega * t) = 0.001 for t: a response of 0.3 and a damping of 0.8 give
    // 6.91 / (0.8 * 20.9), about 0.41 s. The floor keeps a damping of 0 from dividing by zero.
    return -std::log(kSettledFraction) / (std::max(dampingFraction, 0.05) * omega);
}

double SpringAnimation::position(double seconds, double responseSeconds, double dampingFraction) {
    const double omega = 2 * std::numbers::pi / responseSeconds;
    const double zeta = std::clamp(dampingFraction, 0.05, 1.0);
    const double decay = std::exp(-zeta * omega * seconds);
    // Critical damping needs its own formula, since omegaD would be 0 and is a divisor below.
    if (zeta >= 1.0) return 1 - decay * (1 + omega * seconds);
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(omegaD * seconds) + zeta * omega / omegaD * std::sin(omegaD * seconds));
}

QVariant SpringAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const {
    const double a = from.toDouble();
    const double b = to.toDouble();
    // Lands exactly on the target, where the formula would still leave a small remainder.
    if (progress >= 1) return b;
    const double seconds = progress * duration() / kMillisecondsPerSecond;
    return a + (b - a) * position(seconds, responseSeconds_, dampingFraction_);
}
