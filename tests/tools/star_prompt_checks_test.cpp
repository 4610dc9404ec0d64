/*
 * Tests the star prompt's self-test from both sides. With the program's own parts all twelve
 * checks must pass and leave the stored round and the window count as they were. Then one part at
 * a time is replaced by a faulty one, and exactly the checks that depend on it must fail. Both
 * tests go through a helper that clears the shared result list around each run, and both refer to
 * checks by their place in one list of names.
 */
#include "tools/selftest/star_prompt_checks.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "ui/window_count.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace {

const QString kRound = QStringLiteral("starPromptRound");

// In the order the checks are recorded. The first test compares the whole list and the second
// picks names by index, so a new or moved check shifts the indices used below.
const QStringList kStarPromptCheckNames = {
    "star prompt: shows after an update, a week in",
    "star prompt: a new round asks people who saw the last one",
    "star prompt: never twice in one round",
    "star prompt: never again after starring",
    "star prompt: not when post-update notes are off",
    "star prompt: not on a fresh install",
    "star prompt: not without a previous version",
    "star prompt: not in the first week",
    "star prompt: not without an install date",
    "star banner: 0.3.28's notes carry it, earlier notes don't",
    "star banner: marks the round, so the dialog doesn't follow",
    "star prompt window is visible-sized",
};

// Returns a copy of what one scenario recorded. The shared list is emptied on both sides so that
// runs do not add up.
QList<SelfTest::CheckResult> record(const std::function<void()>& scenario) {
    SelfTest::results().clear();
    scenario();
    QList<SelfTest::CheckResult> results = SelfTest::results();
    SelfTest::results().clear();
    return results;
}

QStringList failedNames(const QList<SelfTest::CheckResult>& results) {
    QStringList names;
    for (const SelfTest::CheckResult& result : results)
        if (!result.passed) names.append(result.name);
    return names;
}

TEST(StarPromptChecks, TheProgramPassesAllTwelveAndPutsTheRoundBack) {
    // The round as the user may have it: absent (a fresh home), a round, or a value of another kind.
    struct Case {
        const char* name;
        std::function<void(Defaults&)> store;
    };
    const Case cases[] = {
        {"absent", [](Defaults&) {}},
        {"round 1", [](Defaults& d) { d.setInteger(kRound, 1); }},
        {"a text", [](Defaults& d) { d.setText(kRound, "later"); }},
    };
    for (const Case& c : cases) {
        Defaults standard = Defaults::standard();
        standard.remove(kRound);
        c.store(standard);
        // Read three ways, since the stored value may be absent, a number or a text. The kind also
        // catches a value put back as another type.
        const std::optional<Defaults::Kind> kind = standard.kindOf(kRound);
        const std::optional<qint64> round = standard.integer(kRound);
        const std::optional<QString> text = standard.text(kRound);
        const qint64 windows = WindowCount::openWindowCount();

        const QList<SelfTest::CheckResult> results = record(SelfTest::testStarPrompt);

        QStringList names;
        for (const SelfTest::CheckResult& result : results) {
            names.append(result.name);
            EXPECT_TRUE(result.passed)
                << c.name << ": " << result.name.toStdString() << " " << result.detail.toStdString();
        }
        // Compares names and order together, so a check that was dropped, repeated or renamed
        // shows up even if all passed.
        EXPECT_EQ(names, kStarPromptCheckNames) << c.name;
        ASSERT_EQ(results.size(), kStarPromptCheckNames.size());
        // Only the width is fixed here; the height may vary.
        EXPECT_TRUE(results.last().detail.startsWith("440x")) << results.last().detail.toStdString();
        EXPECT_EQ(standard.kindOf(kRound), kind) << c.name;
        EXPECT_EQ(standard.integer(kRound), round) << c.name;
        EXPECT_EQ(standard.text(kRound), text) << c.name;
        EXPECT_EQ(WindowCount::openWindowCount(), windows) << c.name << ": the window is never counted";
        standard.remove(kRound);
    }
}

TEST(StarPromptChecks, AFaultyPartFailsItsChecks) {
    using Parts = SelfTest::StarPromptCheckParts;
    struct Case {
        const char* name;
        std::function<void(Parts&)> fault;
        QStringList failed;
    };
    // Each row breaks one part and lists every check that must fail, so a fault that spreads
    // further is an error too. A rule that never shows the prompt fails just the two checks that
    // expect it. One that always does fails checks 2 to 8, which is what mid(2, 7) picks, and
    // check 10, where the dialog must stay away after the banner.
    const Case cases[] = {
        {"a rule that never shows it",
         [](Parts& p) { p.rule = [](const StarPromptInputs&) { return StarPromptVerdict::sameVersion; }; },
         {kStarPromptCheckNames[0], kStarPromptCheckNames[1]}},
        {"a rule that always shows it",
         [](Parts& p) { p.rule = [](const StarPromptInputs&) { return StarPromptVerdict::due; }; },
         kStarPromptCheckNames.mid(2, 7) + QStringList{kStarPromptCheckNames[10]}},
        {"a rule that takes round 1 as the last round's",
         [](Parts& p) {
             // Only check 1 expects the prompt with a round already stored, so it alone notices;
             // every other input goes to the real rule.
             p.rule = [](const StarPromptInputs& in) {
                 return in.round >= 1 ? StarPromptVerdict::roundTaken : starPromptVerdict(in);
             };
         },
         {kStarPromptCheckNames[1]}},
        {"a rule that forgets the week",
         [](Parts& p) {
             // Takes the inputs by value in order to change them. A date of 0 is a date long past,
             // so both the first week and the missing date go unnoticed.
             p.rule = [](StarPromptInputs in) {
                 in.installDate = 0;
                 return starPromptVerdict(in);
             };
         },
         {kStarPromptCheckNames[7], kStarPromptCheckNames[8]}},
        {"notes with the banner everywhere",
         [](Parts& p) {
             // Gives every version the banner, which breaks the half of check 9 about earlier
             // notes. The next row returns no notes and breaks the other half, so both name the
             // same check.
             p.lookup = [](const QString&) {
                 auto notes = std::make_shared<WhatsNewRelease>();
                 notes->starBanner = true;
                 return std::shared_ptr<const WhatsNewRelease>(notes);
             };
         },
         {kStarPromptCheckNames[9]}},
        {"no notes at all",
         [](Parts& p) { p.lookup = [](const QString&) { return nullptr; }; },
         {kStarPromptCheckNames[9]}},
        {"a banner close that marks nothing",
         [](Parts& p) { p.markRound = [](Defaults&) {}; },
         {kStarPromptCheckNames[10]}},
        {"a round read as 0",
         [](Parts& p) { p.readRound = [](const Defaults&) { return qint64(0); }; },
         {kStarPromptCheckNames[10]}},
        {"a short window",
         [](Parts& p) { p.windowFrame = [] { return QSize(440, 300); }; },
         {kStarPromptCheckNames[11]}},
    };
    // One random suite serves all rows. That works because each run must put the round back, which
    // is checked at the end of every row.
    const QString suite = "test.starchecks." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (const Case& c : cases) {
        Parts parts = SelfTest::programStarPromptParts();
        parts.settings = Defaults::suite(suite);
        // A fixed size that passes, set before the fault so that the short window row can replace
        // it.
        parts.windowFrame = [] { return QSize(440, 388); };
        c.fault(parts);
        const QList<SelfTest::CheckResult> results = record([&] { SelfTest::starPromptChecks(parts); });
        EXPECT_EQ(failedNames(results), c.failed) << c.name;
        EXPECT_FALSE(parts.settings.contains(kRound)) << c.name << ": the round is put back even then";
    }
    // Runs the short window once more for its detail text, since the rows above compare only
    // names.
    const QList<SelfTest::CheckResult> shortWindow = record([&] {
        Parts parts = SelfTest::programStarPromptParts();
        parts.settings = Defaults::suite(suite);
        parts.windowFrame = [] { return QSize(440, 300); };
        SelfTest::starPromptChecks(parts);
    });
    EXPECT_EQ(shortWindow.last().detail, "440x300");
    Defaults::removePersistentDomain(suite);
}

}  // namespace
