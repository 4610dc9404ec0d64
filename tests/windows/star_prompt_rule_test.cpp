#include "windows/star_prompt_rule.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The first launch after an update, installed eight days ago: due.
StarPromptInputs dueInputs() {
    StarPromptInputs inputs;
    inputs.currentVersion = "1.1.0";
    inputs.previousVersion = QString("1.0.0");
    inputs.whatsNewOptIn = true;
    inputs.round = 0;
    inputs.starred = false;
    inputs.now = 1'800'000'000;
    inputs.installDate = inputs.now - 8 * 86400;
    return inputs;
}

TEST(StarPromptRule, EachTestFailingAloneDecides) {
    ASSERT_EQ(starPromptVerdict(dueInputs()), StarPromptVerdict::due);
    const struct {
        const char* name;
        std::function<void(StarPromptInputs&)> change;
        StarPromptVerdict verdict;
    } cases[] = {
        {"opted out", [](auto& i) { i.whatsNewOptIn = false; }, StarPromptVerdict::optedOut},
        {"starred", [](auto& i) { i.starred = true; }, StarPromptVerdict::starred},
        {"round 2", [](auto& i) { i.round = 2; }, StarPromptVerdict::roundTaken},
        {"round 7", [](auto& i) { i.round = 7; }, StarPromptVerdict::roundTaken},
        {"no version", [](auto& i) { i.currentVersion.clear(); }, StarPromptVerdict::noCurrentVersion},
        {"no previous version", [](auto& i) { i.previousVersion.reset(); },
         StarPromptVerdict::noPreviousVersion},
        {"same version", [](auto& i) { i.previousVersion = i.currentVersion; },
         StarPromptVerdict::sameVersion},
        {"no install date", [](auto& i) { i.installDate.reset(); }, StarPromptVerdict::noInstallDate},
        {"six days", [](auto& i) { i.installDate = i.now - 6 * 86400; }, StarPromptVerdict::tooSoon},
        {"604799 s", [](auto& i) { i.installDate = i.now - 604799; }, StarPromptVerdict::tooSoon},
        {"604800 s", [](auto& i) { i.installDate = i.now - 604800; }, StarPromptVerdict::due},
        {"round 1 like 0", [](auto& i) { i.round = 1; }, StarPromptVerdict::due},
        {"an earlier version text", [](auto& i) { i.previousVersion = QString("1.1"); },
         StarPromptVerdict::due},
    };
    for (const auto& c : cases) {
        StarPromptInputs inputs = dueInputs();
        c.change(inputs);
        EXPECT_EQ(starPromptVerdict(inputs), c.verdict) << c.name;
    }
}

TEST(StarPromptRule, TheTestsRunInTheirOrder) {
    StarPromptInputs inputs = dueInputs();
    inputs.installDate.reset();
    inputs.previousVersion.reset();
    inputs.starred = true;
    EXPECT_EQ(starPromptVerdict(inputs), StarPromptVerdict::starred);
    inputs.whatsNewOptIn = false;
    EXPECT_EQ(starPromptVerdict(inputs), StarPromptVerdict::optedOut);
}

}  // namespace
