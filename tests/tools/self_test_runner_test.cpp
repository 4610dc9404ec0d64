/*
 * Tests the self-test runner and its text helpers: parsing the soak time, formatting results,
 * running scenarios in order, building fixtures and printing values. Scenarios record checks in a
 * list shared by the whole process, and the runner prints them once all have run, so tests that
 * record must clear the list around themselves. The remaining tests compare plain inputs with
 * exact text or values, down to escapes, rounding and exponent form.
 */
#include "test_support.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

TEST(SelfTestRunnerTest, DeviceSoakWordParsing) {
    // Without the switch there is no value. With it, the next word counts only if all of it is a
    // number; a leading space, a trailing letter, another switch or no word at all gives 5
    // minutes. Zero and negative numbers are passed on unclamped, and "1e1" is read as 10.
    const struct {
        QStringList arguments;
        std::optional<double> minutes;
    } cases[] = {
        {{"kestrin", "--selftest"}, std::nullopt},
        {{"kestrin", "--selftest", "--devicesoak"}, 5.0},
        {{"kestrin", "--devicesoak", "0.5"}, 0.5},
        {{"kestrin", "--devicesoak", "soon"}, 5.0},
        {{"kestrin", "--devicesoak", "--waitdevices"}, 5.0},
        {{"kestrin", "--devicesoak", " 2"}, 5.0},
        {{"kestrin", "--devicesoak", "2x"}, 5.0},
        {{"kestrin", "--devicesoak", "-3"}, -3.0},
        {{"kestrin", "--devicesoak", "0"}, 0.0},
        {{"kestrin", "--devicesoak", "1e1"}, 10.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelfTest::deviceSoakMinutes(c.arguments), c.minutes) << c.arguments.join(' ').toStdString();
}

TEST(SelfTestRunnerTest, ResultLinesSummaryAndStatus) {
    EXPECT_EQ(SelfTest::resultLine({"a check", true, ""}), "[PASS] a check");
    // A detail follows two spaces and a dash; an empty detail drops the separator too.
    EXPECT_EQ(SelfTest::resultLine({"watts", false, "12.3 W"}), QString::fromUtf8("[FAIL] watts  — 12.3 W"));
    // What a machine reports (a serial, a supply's name) never breaks the line or drives the terminal.
    EXPECT_EQ(SelfTest::resultLine({"serial\rSN", true, QString::fromUtf8("BAT\n0\x1b[31m\u2029\x7f")}),
              QString::fromUtf8("[PASS] serial\uFFFDSN  — BAT\uFFFD0\uFFFD[31m\uFFFD\uFFFD"));

    const QList<SelfTest::CheckResult> three = {{"a", true, ""}, {"b", false, ""}, {"c", true, ""}};
    EXPECT_EQ(SelfTest::summaryLine(three), "=== 2/3 passed ===");
    // One failure is enough for status 1, while a run with no checks at all counts as passed.
    EXPECT_EQ(SelfTest::exitStatus(three), 1);
    EXPECT_EQ(SelfTest::summaryLine({}), "=== 0/0 passed ===");
    EXPECT_EQ(SelfTest::exitStatus({}), 0);
    EXPECT_EQ(SelfTest::exitStatus({{"a", true, ""}}), 0);
}

TEST(SelfTestRunnerTest, OneLineNamesWhatWasLeftOut) {
    // With nothing skipped the text is empty, so there is no heading without entries.
    EXPECT_EQ(SelfTest::skippedLine({}), QString());
    EXPECT_EQ(SelfTest::skippedLine({{"AppleSMC connection opens", "no applesmc driver"}, {"b", "why"}}),
              "Not checked, this machine has no such facility: AppleSMC connection opens (no applesmc driver); "
              "b (why)");
}

TEST(SelfTestRunnerTest, PrintsInfoLinesFirstThenResultsInOrder) {
    // Results left by an earlier test would be printed and counted here.
    SelfTest::results().clear();
    QStringList lines;
    // The middle scenario has an empty function; the runner has to skip it, since calling an empty
    // std::function throws.
    const QList<SelfTest::Scenario> scenarios = {
        {"first", [] { SelfTest::check("one", true); }},
        {"empty slot", {}},
        {"second",
         [&lines] {
             lines.append("[info] something soft");  // as SelfTest::info prints it, captured here
             SelfTest::check("two", false, "why");
         }},
    };
    const int status =
        SelfTest::runScenarios(scenarios, [&lines](const QString& line) { lines.append(line); });
    EXPECT_EQ(status, 1);
    // The first scenario's "one" is recorded before the second prints its info line, yet appears
    // after it: results are held back until every scenario has run. The empty slot adds no line
    // and does not count, hence 1/2.
    const QStringList expected = {"=== Kestrin self-test ===", "[info] something soft", "[PASS] one",
                                  QString::fromUtf8("[FAIL] two  — why"), "=== 1/2 passed ==="};
    EXPECT_EQ(lines, expected);
    SelfTest::results().clear();
}

TEST(SelfTestRunnerTest, TheFixedScenarioOrder) {
    const auto& list = SelfTest::scenarios();
    // Stops before the fixed positions below are read from a shorter list. Adding, removing or
    // moving a scenario means updating this count and any position it shifts.
    ASSERT_EQ(list.size(), 54);
    EXPECT_STREQ(list[0].name, "testBatteryReader");
    EXPECT_STREQ(list[2].name, "testSystemInfo");
    EXPECT_STREQ(list[15].name, "testLifetimeStats");
    EXPECT_STREQ(list[45].name, "testAppleHealthParse");
    EXPECT_STREQ(list[53].name, "testLiveIOSDeviceRead");
}

TEST(SelfTestFixturesTest, FixtureSnapshotAndHealthHistory) {
    const BatterySnapshot a = SelfTest::fixtureSnapshot();
    BatterySnapshot b = SelfTest::fixtureSnapshot();
    EXPECT_EQ(a.healthPercent(), 98);
    EXPECT_EQ(a.measuredHealthPercent(), 98);
    EXPECT_EQ(a.condition(), "Normal");
    EXPECT_DOUBLE_EQ(*a.powerW(), -12.0);
    // Each fixture takes its own timestamp, so one is copied over before the whole values are
    // compared.
    b.timestamp = a.timestamp;
    EXPECT_EQ(a, b) << "two fixtures differ only in their timestamps";

    const Date before = Date::now();
    const auto history = SelfTest::makeHealthHistory({100, 90, 79.5});
    ASSERT_EQ(history.size(), 3);
    // Entries are a day apart and the last is dated now, with 5 seconds allowed for the time
    // between the two clock readings.
    EXPECT_NEAR(history[2].date.secondsSince(before), 0, 5);
    EXPECT_DOUBLE_EQ(history[2].date.secondsSince(history[0].date), 2 * 86400.0);
    EXPECT_EQ(history[0].healthPercent, 100);
    // The percentage is rounded, 79.5 to 80, but the capacity comes from the unrounded value: 5000
    // × 0.795 = 3975.
    EXPECT_EQ(history[2].healthPercent, 80);
    EXPECT_EQ(history[1].cycleCount, 402);
    EXPECT_EQ(history[0].maxCapacitymAh, 5000);
    EXPECT_EQ(history[2].maxCapacitymAh, 3975);
    // A function passed in replaces the default cycle counts.
    EXPECT_EQ(SelfTest::makeHealthHistory({90}, [](int) { return 7; })[0].cycleCount, 7);
    EXPECT_TRUE(SelfTest::makeHealthHistory({}).isEmpty());
}

TEST(SelfTestFixturesTest, TemporaryFilesAndSuites) {
    const QString path = SelfTest::temporaryFile("history", ".json");
    EXPECT_TRUE(QRegularExpression("/bwl-selftest-history-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.json$")
                    .match(path)
                    .hasMatch())
        << path.toStdString();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    SelfTest::removeTemporaryFile(path);  // missing: nothing happens

    Defaults leftOver = Defaults::suite("bwl.selftest.test");
    // A suite with a fixed name keeps its values between runs, so opening it has to empty it
    // first.
    leftOver.setBoolean("stale", true);
    Defaults fresh = SelfTest::openFixedSuite("bwl.selftest.test");
    EXPECT_FALSE(fresh.contains("stale")) << "an interrupted run's values are cleared first";
    fresh.removePersistentDomain();

    Defaults unique = SelfTest::openUniqueSuite("selftest.anim.");
    // The suffix is a UUID without braces: 32 digits and 4 hyphens.
    EXPECT_EQ(unique.name().size(), QString("selftest.anim.").size() + 36);
}

TEST(SelfTestTextTest, DetailForms) {
    const struct {
        double value;
        const char* text;
    } numbers[] = {{20.6, "20.6"},
                   {11.206, "11.206"},
                   {-1.0, "-1.0"},
                   {0.1 + 0.2, "0.30000000000000004"},
                   {1e-5, "1e-05"},
                   {1e16, "1e+16"},
                   {100000000.0, "100000000.0"},
                   {0.0, "0.0"}};
    // Fewest digits that read back as the same double, with ".0" on whole numbers. Very small and
    // very large values switch to an exponent of at least two digits, while a hundred million is
    // still written out.
    for (const auto& c : numbers) EXPECT_EQ(SelfTestText::shortest(c.value), c.text) << c.text;
    EXPECT_EQ(SelfTestText::optional(std::optional<qint64>(85)), "Optional(85)");
    EXPECT_EQ(SelfTestText::optional(std::optional<qint64>()), "nil");
    EXPECT_EQ(SelfTestText::list({"a", "b"}), "[a, b]");
    EXPECT_EQ(SelfTestText::list({}), "[]");
    // Quotes and backslashes inside an entry are escaped, so each entry's end stays clear.
    EXPECT_EQ(SelfTestText::quotedList({"a", "b \"c\"\\"}), "[\"a\", \"b \\\"c\\\"\\\\\"]");
    // 365 days after the epoch is 1 January 1971, and 3661 seconds are 1 hour, 1 minute and 1
    // second. The remaining 0.75 is dropped; rounding would show second 02.
    const Date moment = Date::fromUnixSeconds(86400 * 365 + 3661.75);
    EXPECT_EQ(SelfTestText::date(moment), "1971-01-01 01:01:01 +0000");
    EXPECT_EQ(SelfTestText::optional(std::optional<Date>(moment)), "Optional(1971-01-01 01:01:01 +0000)");
    EXPECT_EQ(SelfTestText::optional(std::optional<Date>()), "nil");
    // 12.25 is exact in binary, so this is a true tie, and it goes to the even digit.
    EXPECT_EQ(SelfTestText::cFormat("%.1f", 12.25), "12.2");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")
                    .match(SelfTestText::uuid())
                    .hasMatch());
}

}  // namespace
