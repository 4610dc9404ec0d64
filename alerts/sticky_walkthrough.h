#pragma once

#include "alerts/sticky_alert.h"

#include <QList>

class Scheduler;
class SmartAlertPresenter;

// The scripted demonstration of the sticky low-battery pill ("--teststicky"): the sticky card, the
// pill counting down, the turn to critical and the green charging ending, played on the island
// with made-up pills; the alert engine is not involved.
namespace StickyWalkthrough {

struct Step {
    double offsetSeconds = 0;
    bool showsCard = false;  // presents the pill's sticky card before the pill
    StickyAlert pill;
};

// The steps from the start: with `hold`, only the low pill's card and pill at 0.8 s, which then
// stay until the user closes them.
QList<Step> steps(bool hold);

// Schedules the steps on `scheduler` for `presenter` (nothing runs once the presenter is gone).
void run(SmartAlertPresenter& presenter, bool hold, Scheduler& scheduler);

}  // namespace StickyWalkthrough

// The walkthrough on the shared presenter and the main loop; "hold" among the launch arguments
// keeps the first pill.
void runStickyWalkthrough();
