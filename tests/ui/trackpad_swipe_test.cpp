/*
 * Feeds made-up scroll samples to a Coordinator and checks the steps it reports, the samples it
 * consumes and the distance it has added up. A gesture must travel more than 40 to switch, and
 * then switches once until a new one begins.
 */
#include "ui/trackpad_swipe.h"

#include <gtest/gtest.h>

namespace {

using Phase = TrackpadSwipe::Phase;
using Sample = TrackpadSwipe::Sample;

// The other fields keep Sample's defaults; the tests below change one at a time.
Sample horizontal(double dx, Phase phase = Phase::Changed) {
    Sample s;
    s.delta = QPointF(dx, 0);
    s.phase = phase;
    return s;
}

// The callback holds this Recorder's address, so a copy would still report into the original's
// calls.
struct Recorder {
    QList<int> calls;
    TrackpadSwipe::Coordinator coordinator{[this](int step) { calls.append(step); }};
};

TEST(TrackpadSwipeTest, OneGestureSwitchesOnce) {
    Recorder r;
    EXPECT_TRUE(r.coordinator.handle(horizontal(-1, Phase::Began)));
    // With the first sample this makes -40, right on the limit; the -0.5 after it crosses.
    // Leftward travel gives +1.
    for (int i = 0; i < 39; ++i) r.coordinator.handle(horizontal(-1));
    EXPECT_TRUE(r.calls.isEmpty());  // exactly 40 is not enough
    r.coordinator.handle(horizontal(-0.5));
    EXPECT_EQ(r.calls, QList<int>{+1});
    for (int i = 0; i < 160; ++i) r.coordinator.handle(horizontal(-1));
    EXPECT_EQ(r.calls, QList<int>{+1});
    // The next gesture may switch again, the other way.
    r.coordinator.handle(horizontal(0, Phase::Ended));
    // 30 stays under the limit and 41 passes it, so nothing of the last gesture's distance may
    // remain.
    r.coordinator.handle(horizontal(30, Phase::Began));
    r.coordinator.handle(horizontal(11));
    EXPECT_EQ(r.calls, (QList<int>{+1, -1}));
}

TEST(TrackpadSwipeTest, WhatPassesThroughAndWhatIsSwallowed) {
    struct Case {
        const char* name;
        Sample sample;
        bool consumed;
    };
    Sample diagonal = horizontal(30);
    diagonal.delta.setY(30);
    Sample wheel = horizontal(60);
    // 60 would be enough to switch, so an empty calls list shows that the flag stopped it.
    wheel.hasPreciseDeltas = false;
    Sample otherWindow = horizontal(60);
    otherWindow.inHostWindow = false;
    Sample momentum = horizontal(-80);
    momentum.momentum = true;
    const Case cases[] = {
        {"vertical part as large as the horizontal", diagonal, false},
        {"classic mouse wheel", wheel, false},
        {"another window of the application", otherWindow, false},
        {"momentum after the fingers lift", momentum, true},
        {"horizontal trackpad scroll", horizontal(5), true},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_EQ(r.coordinator.handle(c.sample), c.consumed) << c.name;
        EXPECT_TRUE(r.calls.isEmpty()) << c.name;
        // Momentum is consumed yet adds nothing. The std::string makes this compare text, not
        // pointers.
        EXPECT_EQ(r.coordinator.accumX, c.name == std::string("horizontal trackpad scroll") ? 5 : 0)
            << c.name;
    }
}

TEST(TrackpadSwipeTest, MomentumDoesNotCount) {
    Recorder r;
    r.coordinator.handle(horizontal(-30, Phase::Began));
    Sample glide = horizontal(-30);
    glide.momentum = true;
    r.coordinator.handle(glide);
    EXPECT_TRUE(r.calls.isEmpty());
    // Had the glide counted, the sum would be -60 and a step reported.
    EXPECT_EQ(r.coordinator.accumX, -30);
}

}  // namespace
