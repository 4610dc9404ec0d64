#include "ui/spring_animation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr double kResponseSeconds = 0.2;
constexpr double kDampingFraction = 0.78;

// A widget with one animated value and the animation that drives it.
class Driven : public QWidget {
public:
    double value = 0;
    QPointer<SpringAnimation> running;
};

void runUntilStopped(const QPointer<SpringAnimation>& running, QList<double>* seen, const double& value) {
    QElapsedTimer clock;
    clock.start();
    while (running && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        seen->append(value);
    }
}

TEST(SpringAnimation, DrivesAValueToItsTargetAndFreesItself) {
    Driven widget;
    SpringAnimation::drive(widget, widget.running, widget.value, 2, kResponseSeconds, kDampingFraction);
    ASSERT_TRUE(widget.running);
    QList<double> seen;
    runUntilStopped(widget.running, &seen, widget.value);
    EXPECT_FALSE(widget.running) << "the animation deletes itself when it stops";
    EXPECT_EQ(widget.value, 2);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double v) { return v > 0 && v < 2; }))
        << "passes between the ends";
    // An underdamped spring swings past its target before it settles.
    EXPECT_GT(*std::max_element(seen.begin(), seen.end()), 2);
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
