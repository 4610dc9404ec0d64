#pragma once

#include "platform/defaults.h"
#include "windows/star_prompt_rule.h"
#include "windows/whats_new_release.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace SelfTest {

// What the star prompt's checks evaluate. The scenario hands them the program's own; their tests
// hand them faulty stand-ins to see the checks fail.
struct StarPromptCheckParts {
    std::function<StarPromptVerdict(const StarPromptInputs&)> rule;
    std::function<std::shared_ptr<const WhatsNewRelease>(const QString& version)> lookup;
    // Closing the notes of a release with the star banner marks the round; the star prompt reads
    // it back.
    std::function<void(Defaults&)> markRound;
    std::function<qint64(const Defaults&)> readRound;
    // Builds the star request's window without showing it, reads its frame and closes it.
    std::function<QSize()> windowFrame;
    Defaults settings;  // where the round is kept
    double now = 0;     // seconds since 1970
};

// The program's rule, release notes, marking, window, standard settings and clock.
StarPromptCheckParts programStarPromptParts();
// The twelve star checks in their order. The round's stored value (or its absence) is saved
// before they mark it and put back after.
void starPromptChecks(const StarPromptCheckParts& parts);

}  // namespace SelfTest
