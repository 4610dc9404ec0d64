/*
 * Checks the store that keeps one battery health sample per local calendar day and saves them as
 * JSON. A reading passed to record is turned into a sample, then added, used to replace that day's
 * sample, or ignored when nothing changed; a real change emits samplesChanged and rewrites the
 * file. Zone and clock are fixed, which makes day boundaries and the names of set-aside files
 * predictable. Further tests make loading or saving fail and check that the existing file is never
 * lost, while new samples still collect in memory.
 */
#include "battery/history_store.h"

#include "file_access.h"
#include "platform/quarantine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// 2026-03-01 in a zone two hours east of UTC, so local midnight is 22:00 UTC.
const QTimeZone kZone(2 * 3600);
const Date kMarch1Noon = Date::fromUnixSeconds(1772359200);  // 2026-03-01T10:00:00Z, 12:00 local

// The defaults give 4500 / 5000, or 90 percent. The nominal capacity of 4400 would give 88, so an
// expected 90 also shows which of the two capacities is used.
BatterySnapshot dailyReading(Date at, qint64 maxCapacitymAh = 4500, qint64 cycles = 100) {
    BatterySnapshot snapshot;
    snapshot.timestamp = at;
    snapshot.designCapacitymAh = 5000;
    snapshot.currentMaxCapacitymAh = maxCapacitymAh;
    snapshot.nominalCapacitymAh = 4400;
    snapshot.cycleCount = cycles;
    return snapshot;
}

class HistoryStoreTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath("history.json"); }
    // Opening again on the same path reads the file afresh, which is how the tests imitate a
    // relaunch.
    std::unique_ptr<HistoryStore> open() { return std::make_unique<HistoryStore>(path(), kZone, clock); }
    QStringList asideFiles() const {
        return QDir(folder.path()).entryList({"history.corrupt-*"}, QDir::Files);
    }

    QTemporaryDir folder;
    ManualClock clock{Date::fromUnixSeconds(1772356500)};  // 2026-03-01T09:15:00Z
};

TEST_F(HistoryStoreTest, SameDayReadingsWriteOnlyOnAChange) {
    auto store = open();
    int changes = 0;
    QObject::connect(store.get(), &HistoryStore::samplesChanged, [&changes] { ++changes; });

    store->record(dailyReading(kMarch1Noon));
    const QByteArray afterFirst = readFile(path());
    // At 15:00 local it is still the same day, and only the timestamp differs, which does not
    // count as a change.
    store->record(dailyReading(kMarch1Noon.addingSeconds(3 * 3600)));  // same values, later that day

    ASSERT_EQ(store->samples().size(), 1);
    EXPECT_EQ(store->samples().first().date, kMarch1Noon);  // the earlier reading's date stays
    EXPECT_EQ(changes, 1);
    // Equal bytes show that the later timestamp was not saved either.
    EXPECT_EQ(readFile(path()), afterFirst);

    const Date later = kMarch1Noon.addingSeconds(4 * 3600);
    // One more cycle is a change, so the day's sample is replaced as a whole, its date included,
    // instead of a second one being added.
    store->record(dailyReading(later, 4500, 101));
    ASSERT_EQ(store->samples().size(), 1);
    EXPECT_EQ(store->samples().first(), (HealthSample{later, 90, 101, 4500}));
    EXPECT_EQ(changes, 2);
}

TEST_F(HistoryStoreTest, RecordsTheMeasuredHealthUncapped) {
    auto store = open();
    BatterySnapshot fresh = dailyReading(kMarch1Noon, 5300);
    // 5300 / 5000 is 106 percent. The system's own figure of 100 is set as well, to show that it
    // neither replaces nor caps the measured value.
    fresh.appleMaximumCapacityPercent = 100;
    store->record(fresh);
    ASSERT_EQ(store->samples().size(), 1);
    EXPECT_EQ(store->samples().first().healthPercent, 106);
    EXPECT_EQ(store->samples().first().maxCapacitymAh, 5300);
}

TEST_F(HistoryStoreTest, DaysFollowTheLocalCalendar) {
    auto store = open();
    const Date beforeMidnight = Date::fromUnixSeconds(1772402400 - 60);  // 23:59 local
    const Date afterMidnight = Date::fromUnixSeconds(1772402400 + 60);   // 00:01 local, same UTC day
    // The two readings are only two minutes apart, yet they must give two samples because local
    // midnight lies between them.
    store->record(dailyReading(beforeMidnight));
    store->record(dailyReading(afterMidnight));
    EXPECT_EQ(store->samples().size(), 2);

    // The clock set back: an earlier day without a sample is inserted in order, one with a
    // sample updates it.
    const Date dayBefore = kMarch1Noon.addingSeconds(-86400);
    store->record(dailyReading(dayBefore, 4600));
    ASSERT_EQ(store->samples().size(), 3);
    EXPECT_EQ(store->samples().first().date, dayBefore);
    // The update must find the matching day anywhere in the list, not just at its end: two later
    // days are already stored.
    store->record(dailyReading(dayBefore.addingSeconds(60), 4601));
    ASSERT_EQ(store->samples().size(), 3);
    EXPECT_EQ(store->samples().first().maxCapacitymAh, 4601);
}

TEST_F(HistoryStoreTest, AReadingWithoutDesignCapacityChangesNothing) {
    auto store = open();
    BatterySnapshot unknown = dailyReading(kMarch1Noon);
    // Health is a share of the design capacity, so with zero there is nothing to divide by. The
    // reading is dropped before it reaches the list or creates a file.
    unknown.designCapacitymAh = 0;
    store->record(unknown);
    EXPECT_TRUE(store->samples().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(HistoryStoreTest, SurvivesARelaunchSortedByDate) {
    {
        // The inner scope destroys the first store, so the samples seen afterwards can only come
        // from the file.
        auto store = open();
        store->record(dailyReading(kMarch1Noon));
        store->record(dailyReading(kMarch1Noon.addingSeconds(86400), 4490, 102));
    }
    auto reloaded = open();
    ASSERT_EQ(reloaded->samples().size(), 2);
    // 4490 / 5000 is 89.8 percent, which rounds to 90.
    EXPECT_EQ(reloaded->samples().last(), (HealthSample{kMarch1Noon.addingSeconds(86400), 90, 102, 4490}));

    // The later date stands first in the file on purpose; loading has to sort, since first() is
    // expected to be the oldest sample.
    writeFile(path(), R"([{"date":100,"healthPercent":90,"cycleCount":2,"maxCapacitymAh":4500},)"
                      R"({"date":50,"healthPercent":91,"cycleCount":1,"maxCapacitymAh":4550}])");
    auto unsorted = open();
    ASSERT_EQ(unsorted->samples().size(), 2);
    EXPECT_EQ(unsorted->samples().first().date, Date{50});
}

TEST_F(HistoryStoreTest, MissingAndEmptyFilesStartEmptyAndStay) {
    auto missing = open();
    EXPECT_TRUE(missing->samples().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));

    writeFile(path(), "[]");
    auto empty = open();
    EXPECT_TRUE(empty->samples().isEmpty());
    // An empty array is valid content, so it is neither rewritten nor set aside as damaged.
    EXPECT_EQ(readFile(path()), "[]");
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(HistoryStoreTest, ADamagedFileIsSetAsideAndANewOneStarted) {
    writeFile(path(), "{ not valid json");
    auto store = open();
    EXPECT_TRUE(store->samples().isEmpty());
    // The name carries the clock's time, 09:15:00 UTC, with hyphens in place of the colons.
    EXPECT_EQ(asideFiles(), QStringList{"history.corrupt-2026-03-01T09-15-00Z.json"});
    EXPECT_EQ(readFile(folder.filePath("history.corrupt-2026-03-01T09-15-00Z.json")), "{ not valid json");

    // Once the damaged file has been moved away, the path is free and saving works as usual.
    store->record(dailyReading(kMarch1Noon));
    ASSERT_TRUE(HistoryStore::decode(readFile(path())).has_value());
    EXPECT_EQ(HistoryStore::decode(readFile(path()))->size(), 1);
}

TEST_F(HistoryStoreTest, ADamagedFileThatCannotBeMovedIsNeverSavedOver) {
    writeFile(path(), "{ not valid json");
    const QString stem = folder.filePath("history.corrupt-2026-03-01T09-15-00Z");
    // Occupies the plain name and each numbered one from -2 up to the limit, so no name is left to
    // move the damaged file to.
    writeFile(stem + ".json", "taken");
    for (int attempt = 2; attempt <= kQuarantineNameAttempts; ++attempt)
        writeFile(stem + QString("-%1.json").arg(attempt), "taken");

    auto store = open();
    // The sample is kept in memory only, because saving would destroy the one copy of the damaged
    // contents.
    store->record(dailyReading(kMarch1Noon));
    EXPECT_EQ(store->samples().size(), 1);
    EXPECT_EQ(readFile(path()), "{ not valid json");
}

TEST_F(HistoryStoreTest, AFileThatCannotBeReadIsLeftAloneAndNotSavedOver) {
    const QByteArray stored = R"([{"date":50,"healthPercent":91,"cycleCount":1,"maxCapacitymAh":4550}])";
    writeFile(path(), stored);
    // Unreadable yet replaceable, so only the store's own care keeps the file.
    setMode(path(), 0222);
    {
        // Root could read the file in spite of its mode, and the load would then succeed; without
        // dropping that access the test proves nothing.
        FileAccessAsUser user(folder.path());
        if (!user.active()) GTEST_SKIP() << "cannot drop root's file access";
        auto store = open();
        EXPECT_TRUE(store->samples().isEmpty());
        store->record(dailyReading(kMarch1Noon));
        EXPECT_EQ(store->samples().size(), 1);
    }
    setMode(path(), 0600);
    EXPECT_EQ(readFile(path()), stored);
    // An unreadable file is not known to be damaged, so it keeps its name, unlike one that fails
    // to parse.
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(HistoryStoreTest, AWriteThatFailsKeepsTheFileWhole) {
    auto store = open();
    store->record(dailyReading(kMarch1Noon));
    const QByteArray stored = readFile(path());
    {
        // The limit is half the size of a file with one sample, so writing two samples is bound to
        // fail partway.
        const FileSizeLimit fullDisk(static_cast<rlim_t>(stored.size()) / 2);
        store->record(dailyReading(kMarch1Noon.addingSeconds(86400)));
    }
    EXPECT_EQ(store->samples().size(), 2) << "the new day stays in memory";
    EXPECT_EQ(readFile(path()), stored);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"history.json"}) << "no temporary file left";

    // A file where the data folder should be: nothing is written, nothing breaks.
    const QString notAFolder = folder.filePath("file");
    writeFile(notAFolder, "kept");
    // The parent of this path is a regular file, so the data folder can be neither opened nor
    // created.
    HistoryStore blocked(notAFolder + "/history.json", kZone, clock);
    blocked.record(dailyReading(kMarch1Noon));
    EXPECT_EQ(blocked.samples().size(), 1);
    EXPECT_EQ(readFile(notAFolder), "kept");
}

TEST(HistoryStoreDecode, RefusesAnythingButCompleteWellTypedSamples) {
    struct Case {
        const char* name;
        const char* json;
        bool decodes;
    };
    // Decoding is all or nothing: one incomplete sample discards the good one beside it. Kinds are
    // not converted, so "90", true and 2.5 are refused where a whole number is due, while an
    // unknown key does no harm.
    const Case cases[] = {
        {"valid", R"([{"date":1.5,"healthPercent":90,"cycleCount":2,"maxCapacitymAh":4500}])", true},
        {"extra key ignored", R"([{"date":1,"healthPercent":90,"cycleCount":2,"maxCapacitymAh":4500,"x":1}])",
         true},
        {"not json", "{ not valid json", false},
        {"empty file", "", false},
        {"object, not array", R"({"date":1})", false},
        {"key missing", R"([{"date":1,"healthPercent":90,"cycleCount":2}])", false},
        {"health as text", R"([{"date":1,"healthPercent":"90","cycleCount":2,"maxCapacitymAh":4500}])",
         false},
        {"health as boolean", R"([{"date":1,"healthPercent":true,"cycleCount":2,"maxCapacitymAh":4500}])",
         false},
        {"fractional cycles", R"([{"date":1,"healthPercent":90,"cycleCount":2.5,"maxCapacitymAh":4500}])",
         false},
        {"date as text", R"([{"date":"2026-03-01","healthPercent":90,"cycleCount":2,"maxCapacitymAh":4500}])",
         false},
        {"null capacity", R"([{"date":1,"healthPercent":90,"cycleCount":2,"maxCapacitymAh":null}])", false},
        {"one bad among good",
         R"([{"date":1,"healthPercent":90,"cycleCount":2,"maxCapacitymAh":4500},{"date":2}])", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HistoryStore::decode(c.json).has_value(), c.decodes) << c.name;
    }
}

TEST(HistoryStoreDecode, ReadsBackWhatItWrites) {
    // The fractions .25 and .5 are exact in binary, so a difference after the round trip would
    // come from the JSON code. The 106 checks that health above 100 is accepted on reading.
    const QList<HealthSample> samples{{Date{12.25}, 106, 3, 5300}, {Date{86412.5}, 90, 4, 4500}};
    EXPECT_EQ(HistoryStore::decode(HistoryStore::encode(samples)), samples);
}

}  // namespace
