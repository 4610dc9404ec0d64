/*
 * Runs the self-test's history scenario with a given battery reading or none, and checks both the
 * recorded results and the files left over. `runHistoryChecks` isolates each run by redirecting
 * the temporary folder and emptying the shared result list before and after.
 */
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// Runs the history checks with the temporary folder moved into a scratch folder and returns the
// recorded checks and what the scenario left behind.
struct ScenarioRun {
    QList<SelfTest::CheckResult> results;
    QStringList leftOver;
};

ScenarioRun runHistoryChecks(std::optional<BatterySnapshot> reading) {
    QTemporaryDir scratch;
    const QByteArray savedTemp = qgetenv("TMPDIR");
    // Must happen before the scenario starts, since the environment variable decides where its
    // temporary files go.
    qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    SelfTest::results().clear();
    SelfTest::historyStoreChecks([reading] { return reading; });
    // Results and leftovers are taken now, before the list is cleared and before the scratch
    // folder is deleted on return.
    ScenarioRun run{SelfTest::results(),
                    QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)};
    SelfTest::results().clear();
    qputenv("TMPDIR", savedTemp);
    return run;
}

TEST(HistoryStoreChecks, PassOnABatteryReadingAndLeaveNothingBehind) {
    const ScenarioRun run = runHistoryChecks(SelfTest::fixtureSnapshot());
    QStringList names;
    for (const SelfTest::CheckResult& result : run.results) {
        names.append(result.name);
        EXPECT_TRUE(result.passed) << result.name.toStdString() << ": " << result.detail.toStdString();
    }
    EXPECT_EQ(names,
              (QStringList{"history records a sample", "history dedups same-day", "history persists to disk",
                           "corrupt history file is quarantined, not wiped"}));
    EXPECT_EQ(run.results[1].detail, "1 vs 1");
    EXPECT_TRUE(run.leftOver.isEmpty()) << run.leftOver.join(", ").toStdString();
}

TEST(HistoryStoreChecks, WithoutAReadingOnlyTheFailureIsRecorded) {
    const ScenarioRun run = runHistoryChecks(std::nullopt);
    // Without a reading the scenario stops at its first step, so none of the four named checks
    // appears, not even as failed.
    ASSERT_EQ(run.results.size(), 1);
    EXPECT_EQ(run.results[0], (SelfTest::CheckResult{"history can record", false, "no snapshot"}));
    EXPECT_TRUE(run.leftOver.isEmpty());
}

}  // namespace
