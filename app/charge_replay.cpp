/*
 * Finds a replay plan in the command line and plays it as a chain of one-shot delays. parse checks
 * the words; schedule moves the callback into shared ownership and starts scheduleFrom, whose
 * lambda plays once and then books its successor.
 */
#include "app/charge_replay.h"

#include "app/command_line.h"

#include <memory>

namespace ChargeReplay {

namespace {

constexpr qint64 kLeastCount = 2;

using Play = std::function<void(qint64, qint64, ChargeAnimationStyle)>;

void scheduleFrom(qint64 number, double delaySeconds, const Plan& plan, Scheduler& scheduler,
                  QObject* context, const std::shared_ptr<Play>& play) {
    // The lambda holds the scheduler by reference, so the scheduler must outlive a waiting play,
    // while the shared pointer keeps the one callback alive along the chain.
    scheduler.after(delaySeconds, context, [number, plan, &scheduler, context, play] {
        (*play)(number, plan.count, plan.style);
        // With a count of 3, the plays come about 3, 13 and 23 s after scheduling.
        if (number < plan.count)
            scheduleFrom(number + 1, kPlaySpacingSeconds, plan, scheduler, context, play);
    });
}

}  // namespace

std::optional<Plan> parse(const QStringList& commandLine) {
    const std::optional<QStringList> words =
        CommandLine::wordsAfter(commandLine, QStringLiteral("--qaplaycharge"), 1, 1);
    if (!words) return std::nullopt;
    std::optional<ChargeAnimationStyle> style;
    for (const ChargeAnimationStyle candidate : ChargeAnimationStyles::all()) {
        if (ChargeAnimationStyles::caseName(candidate) == words->at(0)) {
            style = candidate;
            break;
        }
    }
    if (!style) return std::nullopt;
    const std::optional<qint64> count =
        words->size() > 1 ? CommandLine::integerWord(words->at(1)) : std::nullopt;
    // "5" gives 5, while "1", "-4", "abc" or no word gives 1.
    return Plan{*style, count && *count >= kLeastCount ? *count : 1};
}

void schedule(const Plan& plan, Scheduler& scheduler, QObject* context, Play play) {
    scheduleFrom(1, kFirstPlaySeconds, plan, scheduler, context, std::make_shared<Play>(std::move(play)));
}

}  // namespace ChargeReplay
