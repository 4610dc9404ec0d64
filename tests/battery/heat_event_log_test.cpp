/*
 * Drives the heat log with made-up battery readings and checks the episodes it keeps in memory and
 * in its JSON file. Readings go in through ingest; a hot one opens an episode, later ones raise
 * its peak, and a cool one closes it, which puts it at the front of the list and saves the file.
 * The name of the busiest process is looked up in the background and may arrive after the episode
 * has closed. Other tests cover files that are damaged, unreadable or impossible to write.
 */
#include "battery/heat_event_log.h"

#include "event_wait.h"
#include "file_access.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace {

// Timestamps count from 1000, so a reading with secondsIn 1 carries Date{1001}, the value the
// tests expect as an episode's start.
BatterySnapshot readingAt(std::optional<double> temperatureC, double secondsIn = 0, bool charging = false) {
    BatterySnapshot snapshot;
    snapshot.timestamp = Date{1000 + secondsIn};
    snapshot.temperatureC = temperatureC;
    snapshot.isCharging = charging;
    return snapshot;
}

// The random id makes each event distinct, so comparing lists also checks that order and identity
// survive.
HeatEventLog::HeatEvent event(int index) {
    return {QUuid::createUuid(), Date{static_cast<double>(index)}, 41.0, false, std::nullopt};
}

class HeatEventLogTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath("heatlog.json"); }
    // Each call loads whatever is at the path at that moment, so a test prepares the file first.
    // The default lookup answers at once with no process.
    std::unique_ptr<HeatEventLog> open(HeatEventLog::TopProcessLookup lookup = [] {
        return std::optional<QString>();
    }) {
        return std::make_unique<HeatEventLog>(path(), std::move(lookup), clock);
    }

    QTemporaryDir folder;
    ManualClock clock{Date::fromUnixSeconds(1772356500)};
};

TEST_F(HeatEventLogTest, OpensAtFortyFollowsThePeakAndClosesBelowThirtyNine) {
    auto log = open();
    // 38 is too cool to open an episode, 40 at index 1 opens it, and 42 sets the peak. Only index
    // 1 is charging, so wasCharging shows that the flag comes from the opening reading.
    const double temperatures[] = {38, 40, 42, 41, 39.5, 39.0};
    for (int i = 0; i < 6; ++i) log->ingest(readingAt(temperatures[i], i, i == 1));
    EXPECT_TRUE(log->events().isEmpty());  // 39.0 °C keeps the episode open
    ASSERT_TRUE(log->openEvent().has_value());

    log->ingest(readingAt(std::nullopt, 6));  // no temperature: nothing changes
    // NaN must count as no temperature: it may neither close the episode nor disturb the peak of
    // 42 checked below.
    log->ingest(readingAt(std::numeric_limits<double>::quiet_NaN(), 7));
    EXPECT_TRUE(log->openEvent().has_value());

    log->ingest(readingAt(38.9, 8));
    ASSERT_EQ(log->events().size(), 1);
    EXPECT_FALSE(log->openEvent().has_value());
    const auto& closed = log->events().first();
    EXPECT_EQ(closed.date, Date{1001});
    EXPECT_EQ(closed.peakTempC, 42.0);
    EXPECT_TRUE(closed.wasCharging);
    // decode returns an optional, so this also fails if the saved file cannot be parsed.
    EXPECT_EQ(HeatEventLog::decode(readFile(path())), log->events());

    // 39.9 would have kept an open episode going, but it is not enough to start one. The gap
    // between 40 and 39 stops a temperature hovering near the limit from producing many short
    // episodes.
    log->ingest(readingAt(39.9, 9));  // below the opening temperature
    EXPECT_FALSE(log->openEvent().has_value());
}

TEST_F(HeatEventLogTest, KeepsTheFiftyNewestAndLoadsAFileUnchanged) {
    QList<HeatEventLog::HeatEvent> stored;
    for (int i = 0; i < 55; ++i) stored.append(event(i));
    writeFile(path(), HeatEventLog::encode(stored));

    auto log = open();
    EXPECT_EQ(log->events(), stored);  // not trimmed until the next episode closes

    // Closing this episode makes 56 events, which are cut to 50. The new one stands first with
    // date 1000 + 100, followed by stored[0] to stored[48], so the six at the end drop out.
    log->ingest(readingAt(45, 100));
    log->ingest(readingAt(30, 101));
    ASSERT_EQ(log->events().size(), HeatEventLog::kMaxEvents);
    EXPECT_EQ(log->events().first().date, Date{1100});
    EXPECT_EQ(log->events().last(), stored[48]);
}

TEST_F(HeatEventLogTest, TheTopProcessReachesAnEpisodeClosedBeforeTheAnswer) {
    auto release = std::make_shared<QSemaphore>();
    // The lookup blocks until the test releases the semaphore, which forces the order "closed
    // first, answered later". It could not work if ingest waited for the answer. The shared
    // pointer keeps the semaphore alive for as long as the lookup holds it.
    auto log = open([release] {
        release->acquire();
        return std::optional<QString>("/usr/lib/firefox/firefox");
    });
    log->ingest(readingAt(41, 0));
    log->ingest(readingAt(30, 1));
    ASSERT_EQ(log->events().size(), 1);
    EXPECT_FALSE(log->events().first().topProcess.has_value());

    release->release();
    // The late answer has to find its event in the closed list, be shortened from the full path to
    // "firefox", and be saved to the file again.
    ASSERT_TRUE(waitFor([&] { return log->events().first().topProcess.has_value(); }));
    EXPECT_EQ(*log->events().first().topProcess, "firefox");
    EXPECT_EQ(HeatEventLog::decode(readFile(path())), log->events());
}

TEST_F(HeatEventLogTest, ALateAnswerAfterTheLogIsGoneIsDropped) {
    auto started = std::make_shared<QSemaphore>();
    auto log = open([started] {
        started->release();
        QThread::msleep(100);  // still running while the log is destroyed
        return std::optional<QString>("busy");
    });
    log->ingest(readingAt(41, 0));
    log->ingest(readingAt(30, 1));
    // Waits until the lookup is really running; otherwise the log might be destroyed before there
    // was an answer to drop.
    started->acquire();
    // With the file gone, its reappearance would show that a late answer had still caused a save.
    QFile::remove(path());

    log.reset();  // waits for the lookup; its answer is queued for a log that no longer exists
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(HeatEventLogTest, DamagedFilesAreSetAsideAndUnreadableOnesLeftAlone) {
    // One event with an invalid id is enough to have the whole file refused and renamed.
    writeFile(path(), R"([{"id":"not-a-uuid","date":1,"peakTempC":41,"wasCharging":false}])");
    auto damaged = open();
    EXPECT_TRUE(damaged->events().isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList({"heatlog.corrupt-*.json"}).size(), 1);
    damaged.reset();

    const QByteArray stored = HeatEventLog::encode({event(1)});
    writeFile(path(), stored);
    // Unreadable yet replaceable, so only the log's own care keeps the file.
    setMode(path(), 0222);
    {
        // File modes do not hold back root, so the access is dropped for this block, and the test
        // is skipped where that fails. The block ends before the mode is restored and the file is
        // read back.
        FileAccessAsUser user(folder.path());
        if (!user.active()) GTEST_SKIP() << "cannot drop root's file access";
        auto log = open();
        EXPECT_TRUE(log->events().isEmpty());
        // A full episode closes here, which would normally save; after a failed read the log must
        // not replace contents it never saw.
        log->ingest(readingAt(41, 0));
        log->ingest(readingAt(30, 1));
    }
    setMode(path(), 0600);
    EXPECT_EQ(readFile(path()), stored);
}

TEST_F(HeatEventLogTest, AWriteThatFailsKeepsTheFileWhole) {
    const QByteArray stored = HeatEventLog::encode({event(1)});
    writeFile(path(), stored);
    auto log = open();
    {
        // Half the size of a one-event file cannot hold the two events that the save now has to
        // write.
        const FileSizeLimit fullDisk(static_cast<rlim_t>(stored.size()) / 2);
        log->ingest(readingAt(41, 0));
        log->ingest(readingAt(30, 1));
    }
    EXPECT_EQ(log->events().size(), 2) << "the episode stays in memory";
    EXPECT_EQ(readFile(path()), stored);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"heatlog.json"}) << "no temporary file left";
}

TEST(HeatEventLogDecode, IsStrictAboutKindsAndKeys) {
    const char* const id = R"("id":"0F6E3C2A-8B1D-4C47-9E2B-5A7D1C3E9F00")";
    struct Case {
        const char* name;
        QByteArray json;
        bool decodes;
    };
    // Only topProcess may be null or absent; the other keys are required with their exact JSON
    // kind, so 1 does not pass for true. The braced id is refused although QUuid itself can parse
    // that form.
    const Case cases[] = {
        {"complete",
         QByteArray("[{") + id + R"(,"date":1,"peakTempC":41.5,"wasCharging":true,"topProcess":"x"}])", true},
        {"top process null",
         QByteArray("[{") + id + R"(,"date":1,"peakTempC":41,"wasCharging":true,"topProcess":null}])", true},
        {"top process missing", QByteArray("[{") + id + R"(,"date":1,"peakTempC":41,"wasCharging":true}])",
         true},
        {"top process a number",
         QByteArray("[{") + id + R"(,"date":1,"peakTempC":41,"wasCharging":true,"topProcess":3}])", false},
        {"charging as number", QByteArray("[{") + id + R"(,"date":1,"peakTempC":41,"wasCharging":1}])",
         false},
        {"peak as text", QByteArray("[{") + id + R"(,"date":1,"peakTempC":"41","wasCharging":true}])", false},
        {"date missing", QByteArray("[{") + id + R"(,"peakTempC":41,"wasCharging":true}])", false},
        {"id with braces",
         R"([{"id":"{0F6E3C2A-8B1D-4C47-9E2B-5A7D1C3E9F00}","date":1,"peakTempC":41,"wasCharging":true}])",
         false},
        {"not an array", "{}", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HeatEventLog::decode(c.json).has_value(), c.decodes) << c.name;
}

TEST(HeatEventLogDecode, WritesIdsAsUpperCaseTextAndLeavesOutAMissingTopProcess) {
    // Starts from a lower-case id in braces, so the upper-case, brace-free text checked below must
    // come from encode.
    const HeatEventLog::HeatEvent plain{QUuid("{0f6e3c2a-8b1d-4c47-9e2b-5a7d1c3e9f00}"), Date{2.5}, 40.5,
                                        false, std::nullopt};
    const QByteArray json = HeatEventLog::encode({plain});
    EXPECT_TRUE(json.contains(R"("id":"0F6E3C2A-8B1D-4C47-9E2B-5A7D1C3E9F00")"));
    EXPECT_FALSE(json.contains("topProcess"));
    EXPECT_EQ(HeatEventLog::decode(json), QList<HeatEventLog::HeatEvent>{plain});
}

}  // namespace
