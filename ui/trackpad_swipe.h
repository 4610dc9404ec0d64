#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

// Turns a horizontal two-finger swipe into one call for the next (+1) or previous (-1) tab. It
// watches every wheel event of the application (an application-wide event filter, installed
// while the host widget lives) but reacts only to those of the host's window, and only to
// precise (trackpad) scrolling that is more horizontal than vertical.
class TrackpadSwipe : public QObject {
    Q_OBJECT

public:
    // One wheel event as the rule sees it.
    enum class Phase { None, Began, Changed, Ended, Cancelled };
    struct Sample {
        bool inHostWindow = true;  // the host is in a window and the event belongs to that window
        bool hasPreciseDeltas = true;
        QPointF delta;  // scrolling distance in points
        Phase phase = Phase::None;
        bool momentum = false;  // the fingers have lifted; the system keeps scrolling
    };

    // The state of one gesture and its latch.
    struct Coordinator {
        std::function<void(int)> onSwipe;
        double accumX = 0;
        bool fired = false;

        // True when the event is consumed; false passes it on to the views underneath.
        bool handle(const Sample& sample);
    };

    // Horizontal distance a gesture must exceed to switch tabs.
    static constexpr double kSwipeThreshold = 40;

    // Watches swipes for `host`'s window and calls `onSwipe`; lives as long as `host`.
    TrackpadSwipe(QWidget* host, std::function<void(int)> onSwipe);
    ~TrackpadSwipe() override;

    const Coordinator& coordinator() const { return coordinator_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    void detach();

    QPointer<QWidget> view_;
    Coordinator coordinator_;
    bool attached_ = false;
};
