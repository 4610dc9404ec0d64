#include "ui/spring_animation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr double kResponseSeconds = 0.2;
constexpr double kDampingFraction = 0.78;

// A widget with one animated value and the animation that drives it.
class Driven : public QWidget {
public:
    double value = 0;
    QPointer<SpringAnimation> running;
};

void runUntilStopped(const QPointer<SpringAnimation>& running) {
    QElapsedTimer clock;
    clock.start();
    while (running && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(SpringAnimation, DrivesAValueToItsTargetAndFreesItself) {
    Driven widget;
    SpringAnimation::drive(widget, widget.running, widget.value, 2, kResponseSeconds, kDampingFraction);
    ASSERT_TRUE(widget.running);
    // The swing is read at moments of the animation's own time: the event loop's turns come only
    // as often as a busy machine lets them, and may pass over the short swing entirely.
    widget.running->setCurrentTime(60);
    EXPECT_GT(widget.value, 0) << "on its way";
    EXPECT_LT(widget.value, 2) << "on its way";
    widget.running->setCurrentTime(200);
    EXPECT_GT(widget.value, 2) << "an underdamped spring swings past its target before it settles";
    runUntilStopped(widget.running);
    EXPECT_FALSE(widget.running) << "the animation deletes itself when it stops";
    EXPECT_EQ(widget.value, 2);
}

TEST(SpringAnimation, TheWidgetsEndEndsItsAnimation) {
    QPointer<SpringAnimation> running;
    {
        Driven widget;
        SpringAnimation::drive(widget, running, widget.value, 1, kResponseSeconds, kDampingFraction);
        ASSERT_TRUE(running);
    }
    EXPECT_FALSE(running);
    QCoreApplication::processEvents();  // no step writes into the freed widget
}

}  // namespace
