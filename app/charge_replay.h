#pragma once

#include "platform/scheduler.h"
#include "settings/charge_animation_style.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// "--qaplaycharge <style> [count]": replays the charge animation a number of times after launch,
// the first at 3 s and each further one 10 s after the one before. Each play schedules the next
// when it runs, so however large the count, one play at a time waits.
namespace ChargeReplay {

constexpr double kFirstPlaySeconds = 3;
constexpr double kPlaySpacingSeconds = 10;

struct Plan {
    ChargeAnimationStyle style = ChargeAnimationStyle::comet;
    qint64 count = 1;

    bool operator==(const Plan&) const = default;
};

// The plan of a command line: the style word right after the first "--qaplaycharge" must name a
// style exactly ("comet", "singularity"); a further word of 2 or more is the count, anything else
// gives 1. Nothing without the switch or with another style word.
std::optional<Plan> parse(const QStringList& commandLine);

// Schedules the plays on `scheduler`; `play` gets the play's number (from 1), the count and the
// style. Nothing runs once `context` is gone.
void schedule(const Plan& plan, Scheduler& scheduler, QObject* context,
              std::function<void(qint64 number, qint64 count, ChargeAnimationStyle style)> play);

}  // namespace ChargeReplay
