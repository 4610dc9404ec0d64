/*
 * Runs the island self-test in this process and expects 23 passing results and no island window,
 * emptying the shared result list before and after so that other tests neither add to the count
 * nor inherit it.
 */
#include "alerts/island_window.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

TEST(NotchIslandChecks, AllTwentyThreePassOnTheirClocksWithoutAWindow) {
    SelfTest::results().clear();
    SelfTest::testNotchIsland();
    const QList<SelfTest::CheckResult> results = SelfTest::results();
    SelfTest::results().clear();

    EXPECT_EQ(results.size(), 23);
    for (const SelfTest::CheckResult& result : results)
        EXPECT_TRUE(result.passed) << result.name.toStdString() << ": " << result.detail.toStdString();
    // Looked up by position, so a check inserted earlier would shift these; value() gives an empty
    // result if the list is too short.
    EXPECT_EQ(results.value(4).detail, "Battery critical: 4%. d");
    EXPECT_EQ(results.value(5).detail, "card");
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<const IslandWindow*>(window), nullptr)
            << "a presenter on a clock opened a window";
}

}  // namespace
