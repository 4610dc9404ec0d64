#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

class QAbstractAnimation;
class QWidget;

// One animated figure of a painted view (a fill, a fade, an offset): set at once, eased to a
// target after an optional delay, sprung to a target, or swung back and forth without end. Each
// step repaints the view. A new motion replaces the running one. The view calls `finish` when it
// is hidden, so nothing keeps running while nobody can see it.
class ViewMotion : public QObject {
    Q_OBJECT

public:
    ViewMotion(QWidget& view, double value);

    double value() const { return value_; }
    // Where the motion ends (the value itself when nothing runs).
    double target() const { return target_; }
    bool isRunning() const;

    // Sets the value at once, stopping any motion.
    void jump(double value);
    // Eases from the current value to `target` over `seconds`, starting after `delaySeconds`.
    void ease(double target, const QEasingCurve& curve, double seconds, double delaySeconds = 0);
    // Springs from the current value to `target` (response and damping fraction as the designs
    // give them), starting after `delaySeconds`.
    void spring(double target, double responseSeconds, double dampingFraction, double delaySeconds = 0);
    // Swings between `from` and `to` without end, `seconds` each way, reversing each time.
    void swing(double from, double to, const QEasingCurve& curve, double seconds);
    // Stops: an ending motion jumps to its target, a swing comes to rest where it started.
    void finish();

    // The designs' curves: ease-out and ease-in-out as cubic Béziers.
    static QEasingCurve easeOut();
    static QEasingCurve easeInOut();

private:
    void run(QAbstractAnimation* animation, double restValue);
    static QAbstractAnimation* delayed(QAbstractAnimation* animation, double delaySeconds);
    void step(double value);

    QWidget& view_;
    double value_;
    double target_;
    QPointer<QAbstractAnimation> running_;
};
