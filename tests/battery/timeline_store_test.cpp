/*
 * Checks the stored battery timeline: when a reading becomes a sample, what it records about power
 * and applications, and how the file survives restarts and failures. Static rules are tested
 * first, then whole stores on a scratch folder. A recorded reading passes the due rule, joins the
 * samples in memory and is appended as one line; pruning drops old samples and at times rewrites
 * the file. Opening a second store on the same path plays a relaunch, and a manual scheduler
 * decides when a delayed rewrite runs.
 */
#include "battery/timeline_store.h"

#include "battery/energy_log.h"
#include "file_access.h"
#include "platform/manual_scheduler.h"
#include "platform/running_apps.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

// The fixed present; the other times in these tests are offsets from it.
const Date kStart = Date::fromUnixSeconds(1800000000);

// Applications whose energy the test sets between samples.
class FakeApps final : public RunningApps {
public:
    QList<RunningApp> sample(std::optional<double> batteryDischargeW) override {
        // Keeps the power passed at each call, so a test can check it by the sample's index.
        dischargeW.append(batteryDischargeW);
        return apps;
    }
    QList<RunningApp> apps;
    QList<std::optional<double>> dischargeW;
};

// Charging follows the plug. The power is 12 V × 2 A = 24 W plugged in and 12 V × -0.6633 A =
// -7.9596 W on battery.
BatterySnapshot reading(qint64 percent, bool plugged = false) {
    BatterySnapshot snapshot;
    snapshot.percent = percent;
    snapshot.isPluggedIn = plugged;
    snapshot.isCharging = plugged;
    snapshot.voltageV = 12.0;
    snapshot.amperageA = plugged ? 2.0 : -0.6633;  // -7.96 W on battery
    return snapshot;
}

// Carries neither watts nor apps, so its line holds only the required keys.
ChargeSample sampleAt(double offset, qint64 percent, bool plugged = false) {
    return {kStart.addingSeconds(offset), percent, plugged, plugged, std::nullopt, std::nullopt};
}

// The exact bytes the store appends for a sample, newline included, which lets tests compare whole
// files.
QByteArray lineOf(const ChargeSample& sample) {
    return TimelineStore::encodeLine(sample).value_or(QByteArray()) + "\n";
}

// Stores opened by one test share the folder, clock, scheduler and applications, so a second one
// sees what the first left behind.
class TimelineStoreTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath("timeline.jsonl"); }
    // Loads whatever the file holds at this moment, so a test writes its file first.
    std::unique_ptr<TimelineStore> open() {
        return std::make_unique<TimelineStore>(path(), clock, apps, scheduler);
    }

    QTemporaryDir folder;
    ManualClock clock{kStart};
    ManualUptime uptime;
    // Declared after the clock and the uptime it is built from, as members are initialized in
    // order of declaration.
    ManualScheduler scheduler{clock, uptime};
    FakeApps apps;
};

// An unchanged level is due after 300 s, a step of 2 points either way after 60 s, and a plug
// change at once. If the last sample was itself a plug change, the next one waits 60 s too. A time
// before the last sample is due, or a clock set back would silence the timeline until it caught
// up.
TEST(TimelineRule, IsDue) {
    const ChargeSample last = sampleAt(0, 50);
    struct Case {
        const char* name;
        double offset;
        qint64 percent;
        bool plugged;
        bool due;
        bool lastWasPlugChange = false;
    };
    const Case cases[] = {
        {"same level within 5 minutes", 240, 50, false, false},
        {"five minutes", 300, 50, false, true},
        {"plug change at once", 5, 50, true, true},
        {"2 points after a minute", 61, 48, false, true},
        {"2 points up after a minute", 60, 52, false, true},
        {"1 point after a minute", 61, 49, false, false},
        {"5 points within a minute", 30, 45, false, false},
        {"clock set back", -10, 50, false, true},
        // A flapping plug: one line a minute, not one a second.
        {"plug change right after a plug change", 30, 50, true, false, true},
        {"plug change a minute after a plug change", 60, 50, true, true, true},
        {"level step right after a plug change", 30, 40, false, false, true},
    };
    // With no earlier sample the first reading is due.
    EXPECT_TRUE(TimelineStore::isDue(std::nullopt, kStart, 50, false));
    for (const Case& c : cases) {
        EXPECT_EQ(TimelineStore::isDue(last, kStart.addingSeconds(c.offset), c.percent, c.plugged,
                                       c.lastWasPlugChange),
                  c.due)
            << c.name;
    }
    // A plug change needs two samples to compare: a single one is not a change, and neither are
    // two with the same plug state.
    EXPECT_FALSE(TimelineStore::endsWithPlugChange({sampleAt(0, 50, true)}));
    EXPECT_FALSE(TimelineStore::endsWithPlugChange({sampleAt(0, 50, true), sampleAt(300, 50, true)}));
    EXPECT_TRUE(TimelineStore::endsWithPlugChange({sampleAt(0, 50, false), sampleAt(9, 50, true)}));
}

// An application's drain is its counter now minus its counter at the previous sample: A has 1.3 -
// 1.0 = 0.3 and B has 0.62345 - 0.5 = 0.12345, rounded to 0.123. G has no earlier counter but was
// launched no earlier than that sample, so its 0.9 counts whole. C, with 0.1, comes fourth and is
// cut.
TEST(TimelineRule, AppDrainRoundsAndKeepsTheThreeLargest) {
    const Date previousAt = kStart;
    const QList<TimelineStore::Counter> counters = {
        {1, "A", 1.3, std::nullopt},   {2, "B", 0.62345, std::nullopt}, {3, "C", 0.5, std::nullopt},
        {4, "D", 0.404, std::nullopt}, {5, "E", 0.204, std::nullopt},   {6, "F", 0.004, std::nullopt},
        {7, "G", 0.9, kStart},  // launched exactly at the previous sample: counted whole
    };
    // Keyed by the counter's first field, not by the name.
    const QHash<qint32, double> previous = {{1, 1.0}, {2, 0.5}, {3, 0.4}, {4, 0.4}, {5, 0.2}, {6, 0.0}};
    const QList<AppDrain> drain = TimelineStore::appDrain(previous, previousAt, counters);
    const QList<AppDrain> expected = {{"G", 0.9}, {"A", 0.3}, {"B", 0.123}};
    // Stops here on a wrong size, as the loop indexes three entries.
    ASSERT_EQ(drain.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(drain[i].name, expected[i].name);
        EXPECT_NEAR(drain[i].wh, expected[i].wh, 1e-12);
    }
}

// Each bad line fails for its own reason, such as broken JSON, a wrong type, an absent time or
// bytes that are not UTF-8, and must not take its neighbours with it. The good lines are first and
// next to last, later one first, so the result also shows the sorting.
TEST(TimelineDecode, SkipsEveryKindOfBadLineOneByOne) {
    const QByteArray good1 = lineOf(sampleAt(60, 79));
    const QByteArray good2 = lineOf(sampleAt(0, 80));
    const QByteArray text =
        good1 + "{broken\n" + "{\"t\":1,\"pct\":\"50\",\"plugged\":false,\"charging\":false}\n" +
        "{\"t\":1,\"pct\":50,\"plugged\":0,\"charging\":false}\n" +
        "{\"pct\":50,\"plugged\":false,\"charging\":false}\n" +
        "{\"t\":1,\"pct\":50,\"plugged\":false,\"charging\":false,\"apps\":[{\"name\":1,\"wh\":2}]}\n" +
        "{\"t\":1,\"pct\":50,\"plugged\":false,\"charging\":false,\"watts\":\"8\"}\n" +
        "{\"t\":1,\"pct\":50,\"plugged\":false,\"charging\":false,\"apps\":[{\"name\":\"\xff\xfe\",\"wh\":2}]"
        "}\n" +
        "\n" + good2 + "[1,2]\n";
    const QList<ChargeSample> decoded = TimelineStore::decodeLines(text);
    ASSERT_EQ(decoded.size(), 2);
    EXPECT_EQ(decoded[0].pct, 80);
    EXPECT_EQ(decoded[1].pct, 79);

    // Nulls for the optional keys are accepted, and so is a last line without its newline.
    const QList<ChargeSample> nulls = TimelineStore::decodeLines(
        QByteArray("{\"t\":5,\"pct\":50,\"plugged\":false,\"charging\":false,\"watts\":null,\"apps\":null}"));
    ASSERT_EQ(nulls.size(), 1);
    EXPECT_FALSE(nulls[0].watts.has_value());
    EXPECT_FALSE(nulls[0].apps.has_value());
}

// Text is checked line by line. The first bad line is well-formed apart from invalid bytes in a
// key the store doesn't use, and it is still skipped.
TEST_F(TimelineStoreTest, ALineThatIsNotUtf8IsSkippedNotTheWholeFile) {
    writeFile(path(), lineOf(sampleAt(-120, 80)) +
                          "{\"t\":1,\"pct\":50,\"plugged\":false,\"charging\":false,\"x\":\"\xc3\x28\"}\n" +
                          "\xed\xa0\x80\xc0\xaf\n" + lineOf(sampleAt(-60, 78)));
    auto store = open();
    ASSERT_EQ(store->samples().size(), 2);
    EXPECT_EQ(store->samples().last().pct, 78);
}

// Drain needs a baseline, so the first sample has no apps. The second gets Editor's 1.5 - 1.0 =
// 0.5, the third is plugged in and gets none, and the fourth gets 2.3 - 2.0 = 0.3.
TEST_F(TimelineStoreTest, RecordsAppsOnlyOnBatteryAndNeverOnTheFirstSample) {
    apps.apps = {{10, "Editor", kStart.addingSeconds(-3600), 1.0},
                 {11, "", kStart.addingSeconds(-3600), 0.0}};
    auto store = open();
    store->record(reading(80), kStart);
    apps.apps[0].energyWh = 1.5;
    apps.apps[1].energyWh = 0.2;  // counted from its measured 0, under the fallback name
    store->record(reading(75), kStart.addingSeconds(300));
    apps.apps[0].energyWh = 2.0;
    store->record(reading(75, true), kStart.addingSeconds(600));
    apps.apps[0].energyWh = 2.3;
    store->record(reading(74), kStart.addingSeconds(900));

    const QList<ChargeSample>& samples = store->samples();
    ASSERT_EQ(samples.size(), 4);
    EXPECT_FALSE(samples[0].apps.has_value());
    EXPECT_EQ(samples[1].apps, (QList<AppDrain>{{"Editor", 0.5}, {"App", 0.2}}));
    EXPECT_FALSE(samples[2].apps.has_value());
    // Counted from the plugged-in sample: the counters are a baseline at every recorded sample.
    ASSERT_TRUE(samples[3].apps.has_value());
    // The unnamed application's counter stayed at 0.2, so it has no drain and is left out.
    ASSERT_EQ(samples[3].apps->size(), 1);
    EXPECT_NEAR(samples[3].apps->first().wh, 0.3, 1e-12);
    // The stored power is rounded: -7.9596 W becomes -8.0.
    EXPECT_EQ(samples[0].watts, -8.0);
    EXPECT_EQ(samples[2].watts, 24.0);
    // The battery's discharge power goes to the counters only on battery.
    EXPECT_EQ(apps.dischargeW[0], std::optional<double>(12.0 * 0.6633));
    // The third sample is the plugged-in one.
    EXPECT_FALSE(apps.dischargeW[2].has_value());

    // Reading the file back must give the same samples as memory, so the rounding happens before a
    // sample is kept and not only in its line.
    EXPECT_EQ(TimelineStore::decodeLines(readFile(path())), samples);
}

// Without a current there is no power, and the key is left out rather than written as null. Apps
// are absent because this is the first sample.
TEST_F(TimelineStoreTest, ALineWithoutPowerHasNoWattsKey) {
    auto store = open();
    BatterySnapshot unknown = reading(50);
    unknown.amperageA.reset();
    store->record(unknown, kStart);
    EXPECT_FALSE(readFile(path()).contains("watts"));
    EXPECT_FALSE(readFile(path()).contains("apps"));
}

// The reading at 10 s changes nothing and the one at 30 s is a single point up, so neither is due.
// The first and the plug change at 20 s remain.
TEST_F(TimelineStoreTest, SurvivesARelaunchWithTheDueSamplesOnly) {
    {
        auto store = open();
        store->record(reading(70), kStart);
        store->record(reading(70), kStart.addingSeconds(10));
        store->record(reading(70, true), kStart.addingSeconds(20));
        store->record(reading(71, true), kStart.addingSeconds(30));
    }
    auto reloaded = open();
    ASSERT_EQ(reloaded->samples().size(), 2);
    EXPECT_TRUE(reloaded->samples().last().plugged);
}

// The torn line has no newline. Appending straight after it would join the new sample to the torn
// text and lose both, so the new line must start on its own.
TEST_F(TimelineStoreTest, ATornLastLineDoesNotSwallowTheNextSample) {
    writeFile(path(), lineOf(sampleAt(0, 80)) + "{\"t\":60,\"pct\":7");
    auto store = open();
    EXPECT_EQ(store->samples().size(), 1);
    store->record(reading(60), kStart.addingSeconds(600));

    auto reloaded = open();
    ASSERT_EQ(reloaded->samples().size(), 2);
    EXPECT_EQ(reloaded->samples().last().pct, 60);
}

// With persistence off a reading is dropped altogether, from memory as well as from the file.
TEST_F(TimelineStoreTest, CreatesAnEmptyFileAndIgnoresEverythingWhenNotPersisting) {
    auto store = open();
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_TRUE(readFile(path()).isEmpty());

    store->setPersists(false);
    store->record(reading(50), kStart);
    EXPECT_TRUE(store->samples().isEmpty());
    EXPECT_TRUE(readFile(path()).isEmpty());
}

// Samples leave memory as soon as a prune runs, while a rewrite of the file is put off when little
// would be gained. The steps below follow both through loads, records and scheduled work.
TEST_F(TimelineStoreTest, PrunesSevenDaysAtLoadAndRewritesTheFileAtMostOnceADay) {
    const double week = TimelineStore::kRetentionSeconds;
    const double day = TimelineStore::kPruneEverySeconds;
    // The ages are one second past the week, exactly a week, an hour short of it, and one minute.
    writeFile(path(), lineOf(sampleAt(-week - 1, 90)) + lineOf(sampleAt(-week, 89)) +
                          lineOf(sampleAt(-week + 3600, 88)) + lineOf(sampleAt(-60, 80)));
    const QByteArray stored = readFile(path());
    auto store = open();
    ASSERT_EQ(store->samples().size(), 3);  // exactly seven days old survives
    EXPECT_EQ(readFile(path()), stored) << "a line less than a day past the week is no reason to rewrite";

    // Two hours on, the 88 % sample is past seven days, but the day since the last prune is not up.
    store->record(reading(70), kStart.addingSeconds(7200));
    EXPECT_EQ(store->samples().size(), 4);
    // A full day after the load the prune is due. The cutoff is now a day later, so the 89 % and
    // 88 % samples go, and 80, 70 and 69 % remain.
    store->record(reading(69), kStart.addingSeconds(86400));
    ASSERT_EQ(store->samples().size(), 3);
    EXPECT_EQ(TimelineStore::decodeLines(readFile(path())), store->samples());

    // A line a whole day past the week: the samples go at the launch, the file is rewritten a little
    // later, with the lines appended meanwhile.
    store.reset();
    clock.set(kStart);
    // The first line is one second more than a day past the week, enough to make a rewrite
    // worthwhile.
    const QByteArray late = lineOf(sampleAt(-week - day - 1, 95)) + lineOf(sampleAt(-60, 80));
    writeFile(path(), late);
    auto relaunched = open();
    ASSERT_EQ(relaunched->samples().size(), 1);
    EXPECT_EQ(readFile(path()), late) << "not rewritten during the launch";
    EXPECT_TRUE(relaunched->rewritePending());
    relaunched->record(reading(60), kStart.addingSeconds(1));
    // Stops one second short of the delay: the old line is still there, with the new sample
    // appended after it.
    scheduler.advance(TimelineStore::kLoadRewriteDelaySeconds - 1);
    EXPECT_EQ(readFile(path()), late + lineOf(relaunched->samples().last()));
    scheduler.advance(1);
    EXPECT_FALSE(relaunched->rewritePending());
    // The rewrite takes the samples as they are when it runs, so the one recorded during the wait
    // is kept.
    EXPECT_EQ(readFile(path()), lineOf(sampleAt(-60, 80)) + lineOf(relaunched->samples().last()));

    // A prune that comes first does the waiting rewrite; the file is not rewritten again after.
    writeFile(path(), late);
    auto pruned = open();
    pruned->prune(kStart.addingSeconds(2));
    EXPECT_EQ(readFile(path()), lineOf(sampleAt(-60, 80)));
    // Emptied as a marker: had the scheduled rewrite still run, the file would have content again.
    writeFile(path(), "");
    scheduler.advance(TimelineStore::kLoadRewriteDelaySeconds);
    EXPECT_TRUE(readFile(path()).isEmpty()) << "the later rewrite found nothing left to do";

    // A store closed before its rewrite leaves the file whole; the next launch prunes it again.
    writeFile(path(), late);
    // The store is destroyed at the end of this statement, while its rewrite is still waiting in
    // the scheduler. The work must not run after that.
    open().reset();
    scheduler.advance(TimelineStore::kLoadRewriteDelaySeconds);
    EXPECT_EQ(readFile(path()), late);
}

// Samples that couldn't be loaded must not lead to an overwrite, as the file may hold a week of
// data. Neither failure may change a byte.
TEST_F(TimelineStoreTest, AFileThatCannotBeReadOrAppendedToIsNeverReplaced) {
    const QByteArray stored = lineOf(sampleAt(-60, 80));
    writeFile(path(), stored);

    // Unreadable yet writable, so only the store's own care keeps the file.
    setMode(path(), 0222);
    {
        // Root ignores file modes, so the test means something only with that access dropped for
        // this scope.
        FileAccessAsUser user(folder.path());
        if (!user.active()) GTEST_SKIP() << "cannot drop root's file access";
        auto unreadable = open();
        EXPECT_TRUE(unreadable->samples().isEmpty());
        unreadable->record(reading(50), kStart);
    }
    setMode(path(), 0444);
    {
        FileAccessAsUser user(folder.path());
        auto readOnly = open();
        EXPECT_EQ(readOnly->samples().size(), 1);
        readOnly->record(reading(50), kStart);
        // The failed append doesn't lose the sample: it stays in memory for as long as the store
        // lives.
        EXPECT_EQ(readOnly->samples().size(), 2);
    }
    EXPECT_EQ(readFile(path()), stored);
}

// The plug state flips every second for ten minutes. By the due rule samples fall at 0 and 1 s,
// then every 61 s from 62 to 550 s: a whole minute must pass, and at 60 s an even number of flips
// has restored the recorded state. That makes 11, just the upper bound of 600 / 60 + 1.
TEST_F(TimelineStoreTest, AFlappingPlugWritesOneLineAMinute) {
    auto store = open();
    constexpr int kSeconds = 600;
    for (int second = 0; second < kSeconds; ++second)
        store->record(reading(50, second % 2 == 1), kStart.addingSeconds(second));
    EXPECT_LE(store->samples().size(), kSeconds / 60 + 1);
    EXPECT_GE(store->samples().size(), kSeconds / 60 - 1);
    // Once the plug settles, the timeline follows it within the minute.
    store->record(reading(50, false), kStart.addingSeconds(kSeconds + 60));
    EXPECT_FALSE(store->samples().last().plugged);
    EXPECT_EQ(TimelineStore::decodeLines(readFile(path())), store->samples());
}

// A rewrite writes only the decoded samples, so lines it can't decode would vanish. They are first
// copied to a file of their own, in file order and with their bytes unchanged, including those
// that aren't UTF-8.
TEST_F(TimelineStoreTest, DamagedLinesAreSetAsideByteForByteBeforeARewrite) {
    // Old enough to make the load schedule a rewrite.
    const double old = -TimelineStore::kRetentionSeconds - TimelineStore::kPruneEverySeconds - 1;
    const QByteArray damaged = "{broken\n\xff\xfe not text\n";
    writeFile(path(), lineOf(sampleAt(old, 90)) + "{broken\n" + lineOf(sampleAt(-60, 80)) + "\xff\xfe not text\n");
    auto store = open();
    scheduler.advance(TimelineStore::kLoadRewriteDelaySeconds);
    EXPECT_EQ(readFile(path()), lineOf(sampleAt(-60, 80)));
    const QStringList aside = QDir(folder.path()).entryList({"timeline.corrupt-*.json"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(folder.filePath(aside[0])), damaged);

    // Set aside once: the next rewrite has nothing more to keep.
    store->record(reading(50), kStart.addingSeconds(TimelineStore::kPruneEverySeconds));
    EXPECT_EQ(QDir(folder.path()).entryList({"timeline.corrupt-*.json"}).size(), 1);
}

// Keeping the damaged line comes before shrinking the file: if its copy can't be written, the
// rewrite is given up and the old sample stays on disk, though it has left memory. The attempt is
// not left pending.
TEST_F(TimelineStoreTest, AFileWhoseDamagedLinesCannotBeSetAsideIsNotRewritten) {
    const double old = -TimelineStore::kRetentionSeconds - TimelineStore::kPruneEverySeconds - 1;
    // The damaged line alone has 300 bytes, more than the limit of 200 set below.
    const QByteArray stored = lineOf(sampleAt(old, 90)) + QByteArray(300, 'x') + "\n" + lineOf(sampleAt(-60, 80));
    writeFile(path(), stored);
    {
        // Room for the rewritten timeline, not for the damaged line's copy.
        const FileSizeLimit fullDisk(200);
        auto store = open();
        EXPECT_EQ(store->samples().size(), 1);
        scheduler.advance(TimelineStore::kLoadRewriteDelaySeconds);
        EXPECT_FALSE(store->rewritePending()) << "tried";
    }
    EXPECT_EQ(readFile(path()), stored);
    EXPECT_TRUE(QDir(folder.path()).entryList({"timeline.corrupt-*.json"}).isEmpty());
}

// Part of a line can reach the disk before the write fails. The file must be cut back to its
// earlier length, or the next append would follow a fragment.
TEST_F(TimelineStoreTest, AnAppendCutShortByAFullDiskIsUndone) {
    const QByteArray stored = lineOf(sampleAt(-600, 80));
    writeFile(path(), stored);
    auto store = open();
    {
        // Leaves room for 10 bytes, less than a whole line.
        const FileSizeLimit fullDisk(static_cast<rlim_t>(stored.size()) + 10);
        store->record(reading(70), kStart);
    }
    EXPECT_EQ(readFile(path()), stored) << "no cut line is left behind";
    EXPECT_EQ(store->samples().size(), 2) << "the sample stays in memory";
    store->record(reading(60), kStart.addingSeconds(600));
    // The stored line and the newest one: the sample that failed to append isn't added to the file
    // later.
    EXPECT_EQ(TimelineStore::decodeLines(readFile(path())).size(), 2);
}

// The window is one hour back from the given time. Samples at exactly -3600 s and 0 s are inside;
// those one second beyond either end, including the one in the future, are not.
TEST_F(TimelineStoreTest, RecentSamplesIncludeBothEnds) {
    auto store = open();
    store->setPersists(false);
    store->setSamples({sampleAt(-3601, 1), sampleAt(-3600, 2), sampleAt(0, 3), sampleAt(1, 4)});
    const QList<ChargeSample> window = store->recentSamples(1, kStart);
    ASSERT_EQ(window.size(), 2);
    EXPECT_EQ(window[0].pct, 2);
    EXPECT_EQ(window[1].pct, 3);
}

// One recorded sample gives exactly one line, with its level, its plug state and the number of
// applications.
TEST_F(TimelineStoreTest, LogsEachSampleToTheEnergyTrace) {
    QStringList lines;
    EnergyLog::overrideForTesting(true, [&lines](const QString& line) { lines.append(line); });
    auto store = open();
    store->record(reading(80, true), kStart);
    // The override is shared by the process and its function refers to the local list, so it has
    // to be removed before the list goes out of scope.
    EnergyLog::overrideForTesting(false, {});
    EXPECT_EQ(lines, QStringList{"[energy] timeline sample 80% plugged apps=0\n"});
}

}  // namespace
