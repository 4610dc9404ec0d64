/*
 * Plays a fixed script of made-up pills on a presenter. `steps` builds the script as data, and
 * `run` puts all of it on the scheduler at once, each step with its own delay. When a step is due
 * it presents the card, if it has one, and then updates the pill.
 */
#include "alerts/sticky_walkthrough.h"

#include "alerts/smart_alert_presenter.h"
#include "battery/formatting.h"
#include "platform/localization.h"
#include "platform/scheduler.h"

#include <QCoreApplication>

namespace {

using Tone = StickyAlert::Tone;

// The demonstration's heaviest application.
const QString kHeaviestApp = QStringLiteral("Chrome");

StickyAlert lowPill(qint64 percent, qint64 minutes) {
    StickyAlert pill;
    pill.tone = Tone::low;
    pill.percent = percent;
    pill.minutesLeft = minutes;
    pill.title = localized("About %@ left", {formatDuration(minutes)});
    pill.detail = localized("%@ is the heaviest right now — wrap up or plug in.", {kHeaviestApp});
    return pill;
}

StickyAlert criticalPill(qint64 percent, qint64 minutes) {
    StickyAlert pill;
    pill.tone = Tone::critical;
    pill.percent = percent;
    pill.minutesLeft = minutes;
    pill.title = localized("%lld%% — plug in now", {percent});
    pill.detail = localized("Your computer will sleep in about %lld minutes.", {minutes});
    return pill;
}

StickyAlert chargingPill() {
    // Matches the 4 % of the critical step before it, so the charge does not jump when charging
    // begins. Time left and detail stay empty.
    constexpr qint64 kPercent = 4;
    StickyAlert pill;
    pill.tone = Tone::charging;
    pill.percent = kPercent;
    pill.title = localized("Charging");
    return pill;
}

}  // namespace

namespace StickyWalkthrough {

QList<Step> steps(bool hold) {
    const Step first{0.8, true, lowPill(18, 22)};
    if (hold) return {first};
    // Offsets count from the start, not from the previous step: the second comes 8.0 − 0.8 = 7.2 s
    // after the first.
    return {
        first,
        {8.0, false, lowPill(17, 20)},
        {10.0, false, lowPill(16, 18)},
        {12.5, true, criticalPill(5, 6)},
        {20.0, false, criticalPill(4, 5)},
        {22.5, false, chargingPill()},
    };
}

void run(SmartAlertPresenter& presenter, bool hold, Scheduler& scheduler) {
    for (const Step& step : steps(hold)) {
        // The step is captured by value because the list is gone before the first delay ends.
        scheduler.after(step.offsetSeconds, &presenter, [presenter = &presenter, step] {
            if (step.showsCard) presenter->present(step.pill.card());
            presenter->updateSticky(step.pill);
        });
    }
}

}  // namespace StickyWalkthrough

void runStickyWalkthrough() {
    // Matches a whole argument equal to "hold", wherever it stands among the arguments.
    const bool hold = QCoreApplication::arguments().contains(QStringLiteral("hold"));
    StickyWalkthrough::run(SmartAlertPresenter::shared(), hold, Scheduler::main());
}
