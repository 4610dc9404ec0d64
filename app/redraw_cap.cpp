/*
 * Counts draws per window and, past the limit, grants one trailing draw until trailingFired()
 * clears the flag.
 */
#include "app/redraw_cap.h"

#include <algorithm>

RedrawCap::Decision RedrawCap::request(Date now) {
    if (now.secondsSince(windowStart) >= kWindowSeconds) {
        windowStart = now;
        windowRenders = 0;
    }
    if (windowRenders < kMaxDraws) {
        windowRenders += 1;
        return Decision{Verdict::Draw};
    }
    Decision decision{Verdict::Drop};
    if (!stormLogged) {
        stormLogged = true;
        decision.logStorm = true;
    }
    if (trailingPending) return decision;
    trailingPending = true;
    decision.verdict = Verdict::ScheduleTrailing;
    // Refused 0.3 s into the window, the draw waits 0.7 s; at 0.98 s the minimum of 0.05 applies.
    decision.trailingDelaySeconds =
        std::max(kWindowSeconds - now.secondsSince(windowStart), kShortestTrailingDelaySeconds);
    return decision;
}
