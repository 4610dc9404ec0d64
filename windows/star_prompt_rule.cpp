/*
 * Decides whether the star prompt may appear, testing the gathered inputs one by one.
 */
#include "windows/star_prompt_rule.h"

StarPromptVerdict starPromptVerdict(const StarPromptInputs& inputs) {
    if (!inputs.whatsNewOptIn) return StarPromptVerdict::optedOut;
    if (inputs.starred) return StarPromptVerdict::starred;
    if (inputs.round > kStarPromptLastRound) return StarPromptVerdict::roundTaken;
    if (inputs.currentVersion.isEmpty()) return StarPromptVerdict::noCurrentVersion;
    if (!inputs.previousVersion) return StarPromptVerdict::noPreviousVersion;
    if (*inputs.previousVersion == inputs.currentVersion) return StarPromptVerdict::sameVersion;
    if (!inputs.installDate) return StarPromptVerdict::noInstallDate;
    // Exactly 604800 seconds passes. An install date in the future gives a negative difference,
    // which counts as too soon.
    if (inputs.now - *inputs.installDate < kStarPromptWaitSeconds) return StarPromptVerdict::tooSoon;
    return StarPromptVerdict::due;
}
