#pragma once

#include "platform/date.h"

// The status item's guard against a storm of label draws: at most 20 draws in a one-second window,
// then one trailing draw at the window's end that carries the final state. The window is fixed, not
// sliding: it restarts at the first request one second or more after it began.
struct RedrawCap {
    static constexpr int kMaxDraws = 20;
    static constexpr double kWindowSeconds = 1.0;
    static constexpr double kShortestTrailingDelaySeconds = 0.05;

    enum class Verdict { Draw, ScheduleTrailing, Drop };
    struct Decision {
        Verdict verdict = Verdict::Draw;
        double trailingDelaySeconds = 0;  // with ScheduleTrailing
        bool logStorm = false;            // the first refusal of the run

        bool operator==(const Decision&) const = default;
    };

    Date windowStart{-63113904000.0};  // the distant past: the first request opens a window
    int windowRenders = 0;
    bool trailingPending = false;
    bool stormLogged = false;

    // Decides one draw request at `now` and counts it.
    Decision request(Date now);
    // The trailing draw's time came (it is drawn through request() like any other).
    void trailingFired() { trailingPending = false; }
};
