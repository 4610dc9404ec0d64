/*
 * Filters the application's wheel events, reduces each one that reaches a widget to a Sample and
 * lets the Coordinator decide whether to consume it. The Coordinator adds up horizontal distance
 * and calls onSwipe once the sum passes the threshold; the fired latch then holds back further
 * calls until it is cleared.
 */
#include "ui/trackpad_swipe.h"

#include <QApplication>
#include <QWheelEvent>

#include <cmath>

bool TrackpadSwipe::Coordinator::handle(const Sample& sample) {
    if (!sample.inHostWindow || !sample.hasPreciseDeltas) return false;
    // Vertical scrolling belongs to the scroll views underneath.
    if (std::abs(sample.delta.y()) >= std::abs(sample.delta.x())) return false;
    // The glide after the fingers lift is swallowed without counting.
    if (sample.momentum) return true;
    // Clearing comes before adding, so the distance a Began event carries counts towards the new
    // sum.
    if (sample.phase == Phase::Began || sample.phase == Phase::Ended || sample.phase == Phase::Cancelled) {
        accumX = 0;
        fired = false;
    }
    accumX += sample.delta.x();
    // Exactly 40 is not enough. Deltas of -15, -20 and -10 reach -45 on the third event, which
    // calls onSwipe with +1; later ones are consumed without a call.
    if (!fired && std::abs(accumX) > kSwipeThreshold) {
        fired = true;
        if (onSwipe) onSwipe(accumX < 0 ? +1 : -1);
    }
    return true;
}

TrackpadSwipe::TrackpadSwipe(QWidget* host, std::function<void(int)> onSwipe) : QObject(host), view_(host) {
    coordinator_.onSwipe = std::move(onSwipe);
    attach();
}

TrackpadSwipe::~TrackpadSwipe() {
    detach();
}

void TrackpadSwipe::attach() {
    if (qApp == nullptr) return;
    qApp->installEventFilter(this);
    attached_ = true;
}

// The flag makes a second call harmless and skips a filter that was never installed.
void TrackpadSwipe::detach() {
    if (!attached_) return;
    if (qApp != nullptr) qApp->removeEventFilter(this);
    attached_ = false;
}

namespace {

TrackpadSwipe::Phase phaseOf(Qt::ScrollPhase phase) {
    switch (phase) {
        case Qt::ScrollBegin:
            return TrackpadSwipe::Phase::Began;
        case Qt::ScrollUpdate:
            return TrackpadSwipe::Phase::Changed;
        case Qt::ScrollEnd:
            return TrackpadSwipe::Phase::Ended;
        case Qt::NoScrollPhase:
        case Qt::ScrollMomentum:
            break;
    }
    // Momentum has no phase of its own here because the sample carries it as a separate flag.
    return TrackpadSwipe::Phase::None;
}

}  // namespace

bool TrackpadSwipe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return false;
    // An event passed on travels up through the parent widgets and comes by again; it is then
    // passed on again, since nothing that decides it has changed.
    auto* target = qobject_cast<QWidget*>(watched);
    // Wheel events also pass through objects that are not widgets, such as window handles, and
    // these have no widget window to compare.
    if (target == nullptr || view_.isNull()) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QWidget* hostWindow = view_->window();
    Sample sample;
    // A hidden host, such as one on a page not shown, leaves the event to others.
    sample.inHostWindow = view_->isVisible() && hostWindow != nullptr && target->window() == hostWindow;
    sample.hasPreciseDeltas = !wheel->pixelDelta().isNull();
    sample.delta = QPointF(wheel->pixelDelta());
    sample.phase = phaseOf(wheel->phase());
    sample.momentum = wheel->phase() == Qt::ScrollMomentum;
    return coordinator_.handle(sample);
}
