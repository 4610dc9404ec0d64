/*
 * Runs the self-test's release notes checks under two application versions and counts what they
 * record. The version and the result list are shared by the whole process, so each test clears the
 * list before and after the run and puts the version back before it asserts anything.
 */
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "ui/window_count.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(WhatsNewChecks, TheRunningVersionsNotesPassAllNineWithoutCountingAWindow) {
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("0.4.0");
    const qint64 windows = WindowCount::openWindowCount();
    SelfTest::results().clear();
    SelfTest::testWhatsNew();
    // A copy, because the shared list is emptied on the next line and the expectations read the
    // results after that.
    const QList<SelfTest::CheckResult> results = SelfTest::results();
    SelfTest::results().clear();
    QCoreApplication::setApplicationVersion(version);

    QStringList names;
    for (const SelfTest::CheckResult& result : results) {
        names.append(result.name);
        EXPECT_TRUE(result.passed) << result.name.toStdString() << ": " << result.detail.toStdString();
    }
    EXPECT_EQ(names.size(), 9) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("what's new: current version has release notes"));
    ASSERT_FALSE(results.isEmpty());
    EXPECT_TRUE(results[7].detail.startsWith("820x")) << results[7].detail.toStdString();
    // Equal counts before and after show that what the checks open is not counted as a window.
    EXPECT_EQ(WindowCount::openWindowCount(), windows);
}

TEST(WhatsNewChecks, AVersionWithoutNotesRecordsOnlyTheRules) {
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("0.3.3");
    SelfTest::results().clear();
    SelfTest::testWhatsNew();
    const qsizetype recorded = SelfTest::results().size();
    SelfTest::results().clear();
    QCoreApplication::setApplicationVersion(version);
    // Six is the nine of the test above less the three checks of the window.
    EXPECT_EQ(recorded, 6) << "an information line in place of the window's three checks";
}

}  // namespace
