#pragma once

#include <QPointer>
#include <QVariantAnimation>

class QWidget;

// A real-valued animation that follows a damped spring, described the way the panel's designs
// give it: the response (the period of the undamped spring, in seconds) and the damping fraction
// (1 is critically damped, below 1 overshoots a little). It lasts until the swing has settled to
// a thousandth of its distance.
class SpringAnimation : public QVariantAnimation {
    Q_OBJECT

public:
    SpringAnimation(double responseSeconds, double dampingFraction, QObject* parent = nullptr);

    // The spring's position (0 at rest at the start, 1 at the target) after `seconds`.
    static double position(double seconds, double responseSeconds, double dampingFraction);
    static double settlingSeconds(double responseSeconds, double dampingFraction);

    // Springs `value` (a member of `widget`) from where it is to `target`, repainting `widget` at
    // each step. The new animation takes the place of the one in `running`, which the caller has
    // stopped; it is owned by `widget` and deletes itself when it stops.
    static void drive(QWidget& widget, QPointer<SpringAnimation>& running, double& value, double target,
                      double responseSeconds, double dampingFraction);

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    double responseSeconds_;
    double dampingFraction_;
};
