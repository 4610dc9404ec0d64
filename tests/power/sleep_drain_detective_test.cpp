/*
 * Drives the sleep drain detective through whole nights on a fake clock with hand-made power
 * events. A test announces a sleep, moves the clock, sets the next battery reading and announces a
 * wake; in between, the detective keeps the pending sleep in a defaults suite, and three seconds
 * after the wake it writes the finished session to a JSON file. The alert is decided as the
 * session is recorded, while the power log is read on another thread, so the analysis tests hold
 * that read back with a semaphore. The remaining tests cover the card's text, the stored formats
 * and files that are damaged or unreadable.
 */
#include "power/sleep_drain_detective.h"
#include "battery/monitor_test_support.h"
#include "event_wait.h"
#include "file_access.h"
#include "platform/power_events.h"
#include "settings/alert_settings.h"
#include "test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>

#include <gtest/gtest.h>
#include "test_paths.h"

namespace {

// The process id the test's power logs give the program's own assertions.
constexpr qint64 kOwnPid = 1;

using Session = SleepDrainDetective::Session;
using Culprit = SleepDrainDetective::Culprit;
using Pending = SleepDrainDetective::PendingSleep;

// The sleeps and wakes a test announces by hand; it notes what the detective asks of it.
class ScriptedPowerEvents final : public PowerEvents {
public:
    // The call log belongs to the fixture and is held by reference, so it must outlive this
    // object.
    explicit ScriptedPowerEvents(QStringList& calls, std::function<QString()> allowNote)
        : calls_(calls), allowNote_(std::move(allowNote)) {}

    bool startPowerSource() override { return false; }
    QStringList startNotifications() override { return {}; }
    QList<Wake> startWakeSignals() override {
        calls_ << "wakes";
        return {Wake::systemResumed};
    }
    bool startSleepSignal() override {
        calls_ << "sleeps";
        return true;
    }
    // The note is made at the moment of the call, so the entry shows what was stored when the
    // sleep was let go, not what is stored when the test looks.
    void allowSleep() override { calls_ << "allow " + allowNote_(); }

    void announceSleep() { Q_EMIT willSleep(); }
    void wake(Wake wake = Wake::systemResumed) { Q_EMIT woke(wake); }

private:
    QStringList& calls_;
    std::function<QString()> allowNote_;
};

// A detective on a scratch file and suite, the battery monitor's fake clock and scheduler, scripted
// events, a power log the test hands in and a card collector.
class Detective : public ::testing::Test {
protected:
    void SetUp() override {
        // The monitor takes its first reading while it is being built, so the value has to be set
        // before that. Tests that announce a sleep straight away therefore start from 80 %.
        battery.next = testReading(80);
        battery.build();
    }
    void TearDown() override {
        // The detective goes first, so that it cannot write to the suite after its domain has been
        // removed.
        detective.reset();
        suite.removePersistentDomain();
    }

    QString path() const { return QDir(battery.folder.path()).filePath("sleepdrain.json"); }
    // Each call replaces the detective but keeps the file, the suite and the clock, so a second
    // call behaves like a program restart on whatever the first one stored. References to the
    // earlier detective are dead afterwards.
    SleepDrainDetective& build() {
        SleepDrainDetective::Dependencies dependencies;
        dependencies.makeEvents = [this]() -> std::unique_ptr<PowerEvents> {
            ++eventsMade;
            auto made = std::make_unique<ScriptedPowerEvents>(
                calls, [this] { return suite.contains(SleepDrainDetective::kPendingKey) ? "pending" : "none"; });
            // Ownership passes to the detective with the return, so this pointer must not be used
            // once that detective has been replaced or reset.
            events = made.get();
            return made;
        };
        dependencies.readPowerLog = [this](Date from, Date to) {
            // Noted before log() runs, because a test's log may block there and the test wants to
            // see the window meanwhile.
            windows << std::pair{from, to};
            return log(from, to);
        };
        dependencies.ownProcessId = [] { return std::optional<qint64>(kOwnPid); };
        dependencies.clock = &battery.clock;
        dependencies.scheduler = &battery.scheduler;
        detective = std::make_unique<SleepDrainDetective>(path(), suite, std::move(dependencies));
        detective->emit = [this](const SmartAlert& card) { cards << card; };
        return *detective;
    }
    SleepDrainDetective& started() {
        build().start(&settings, battery.monitor.get());
        return *detective;
    }
    Date now() const { return battery.clock.now(); }
    // The wake after `seconds` asleep, with the battery then at `percent`.
    void sleepAndWake(double seconds, qint64 percent) {
        events->announceSleep();
        // The announcement is handled on a later turn of the event loop. Without this the clock
        // would move on before the start of the sleep was noted.
        processQueuedEvents();
        battery.scheduler.sleep(seconds);
        // Set ahead of the wake, since the wake itself asks the monitor for a fresh reading. The
        // session is not recorded yet when this helper returns: callers must still advance the
        // scheduler by three seconds.
        battery.next = testReading(percent);
        events->wake();
        processQueuedEvents();
    }
    // Empty both when there is no file and when its content does not decode.
    std::optional<QList<Session>> stored() const { return SleepDrainDetective::decode(readFile(path())); }

    MonitorHarness battery;
    // A random name gives each test a domain of its own, so neither parallel runs nor leftovers of
    // earlier ones can mix in.
    Defaults suite = Defaults::suite("test.sleepdrain." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    AlertSettings settings{suite};
    QStringList calls;
    int eventsMade = 0;
    ScriptedPowerEvents* events = nullptr;
    // By default there is no log to analyse. A test that wants an analysis must set its own before
    // it records the session.
    std::function<std::optional<QByteArray>(Date, Date)> log = [](Date, Date) { return std::nullopt; };
    QList<std::pair<Date, Date>> windows;
    QList<SmartAlert> cards;
    std::unique_ptr<SleepDrainDetective> detective;
};

TEST_F(Detective, StartsFollowingOnceAndLetsTheSleepGoOnlyOnceThePendingSleepIsWritten) {
    started();
    // A second start must neither make new events nor subscribe again, which the single pair of
    // calls below confirms.
    detective->start(&settings, battery.monitor.get());
    EXPECT_EQ(eventsMade, 1);
    EXPECT_EQ(calls, (QStringList{"wakes", "sleeps"}));

    events->announceSleep();
    EXPECT_FALSE(detective->loadPending()) << "handled on a later turn";
    processQueuedEvents();
    EXPECT_EQ(detective->loadPending(), (Pending{now(), 80, false}));
    // "pending" is the suite's state as allowSleep() was called: had the sleep been let go before
    // the write, the entry would read "allow none".
    EXPECT_EQ(calls.last(), "allow pending");
}

TEST_F(Detective, RecordsASleepOfTenMinutesThreeSecondsAfterTheWake) {
    // The two lengths sit on either side of the ten-minute limit: 599 s leaves no session and no
    // file, and exactly 600 s counts.
    for (const double seconds : {599.0, 600.0}) {
        started();
        const Date sleepAt = now();
        sleepAndWake(seconds, 70);
        EXPECT_FALSE(detective->loadPending()) << "taken at the wake, " << seconds;
        // The steps of 2.9 s and 0.2 s cross the three-second mark, so the session is shown to be
        // absent just before it and present just after.
        battery.scheduler.advance(2.9);
        EXPECT_TRUE(detective->sessions().isEmpty()) << seconds;
        battery.scheduler.advance(0.2);
        if (seconds < 600) {
            EXPECT_TRUE(detective->sessions().isEmpty());
            EXPECT_FALSE(stored());
            continue;
        }
        ASSERT_EQ(detective->sessions().size(), 1);
        const Session& session = detective->sessions().first();
        EXPECT_EQ(session.sleepAt, sleepAt);
        // The end is the moment of the wake, not the moment of recording about three seconds
        // later.
        EXPECT_EQ(session.wakeAt, sleepAt.addingSeconds(600));
        EXPECT_EQ(session.sleepPercent, 80);
        EXPECT_EQ(session.wakePercent, 70) << "the reading the wake asked for";
        EXPECT_EQ(stored(), detective->sessions());
    }
}

TEST_F(Detective, OnlyTheSystemsOwnWakeCounts) {
    started();
    events->announceSleep();
    processQueuedEvents();
    // An hour would be long enough for a session, so only the kind of wake can be what keeps the
    // pending sleep in place.
    battery.scheduler.sleep(3600);
    events->wake(PowerEvents::Wake::screenWoke);
    events->wake(PowerEvents::Wake::sessionActivated);
    processQueuedEvents();
    EXPECT_TRUE(detective->loadPending());
}

TEST_F(Detective, APendingSleepOlderThanEighteenHoursIsDroppedAtStart) {
    // 18 hours are 64800 s. A pending sleep of exactly that age survives the start, and one second
    // more drops it.
    for (const double age : {64800.0, 64801.0}) {
        build().savePending(Pending{now().addingSeconds(-age), 80, false});
        detective->start(&settings, battery.monitor.get());
        EXPECT_EQ(detective->loadPending().has_value(), age <= 64800) << age;
    }
}

TEST_F(Detective, OfTwoAnnouncementsTheLaterStartsTheSleep) {
    started();
    events->announceSleep();
    processQueuedEvents();
    // No wake comes between the two announcements, so the second one must overwrite the pending 80
    // % with the time and charge of its own moment.
    battery.next = testReading(75);
    battery.scheduler.advance(100);  // the timer's reading publishes 75 %
    const Date later = now();
    sleepAndWake(3600, 60);
    battery.scheduler.advance(3);
    ASSERT_EQ(detective->sessions().size(), 1);
    EXPECT_EQ(detective->sessions().first().sleepAt, later);
    EXPECT_EQ(detective->sessions().first().sleepPercent, 75);
}

TEST_F(Detective, AWakeWithoutAReadingRecordsNothingNorDoesTheNextOne) {
    battery.next = std::nullopt;
    // Replaces the monitor made in SetUp, which already held a reading. This has to come before
    // started(), because the detective is handed the new monitor there.
    battery.build();
    ASSERT_FALSE(battery.monitor->snapshot());
    started();
    events->announceSleep();
    processQueuedEvents();
    EXPECT_FALSE(detective->loadPending()) << "no reading, no pending sleep";

    // Saved by hand, as the announcement above left nothing. Being an hour old, it would make a
    // valid session if the wake had a reading.
    detective->savePending(Pending{now().addingSeconds(-3600), 80, false});
    events->wake();
    processQueuedEvents();
    battery.scheduler.advance(3);
    EXPECT_TRUE(detective->sessions().isEmpty());
    EXPECT_FALSE(detective->loadPending());
    // The failed wake has already used up the pending sleep, so a reading that turns up at the
    // next wake has nothing to be paired with.
    battery.next = testReading(60);
    events->wake();
    processQueuedEvents();
    battery.scheduler.advance(3);
    EXPECT_TRUE(detective->sessions().isEmpty());

    // The monitor gone during the three seconds: nothing either.
    detective->savePending(Pending{now().addingSeconds(-3600), 80, false});
    events->wake();
    processQueuedEvents();
    // The detective was started with a plain pointer to this monitor, so the delayed recording has
    // to notice that its target has been destroyed in the meantime.
    battery.monitor.reset();
    battery.scheduler.advance(3);
    EXPECT_TRUE(detective->sessions().isEmpty());
}

TEST_F(Detective, KeepsTheFiftyNewestSessions) {
    build();
    // 51 nights are recorded, each with its number as the percentage. Night 0 falls out, which
    // leaves 50 at the front and 1 at the back.
    for (qint64 night = 0; night <= 50; ++night)
        detective->recordSession(Date{night * 86400.0}, night, true, Date{night * 86400.0 + 3600}, night, true);
    ASSERT_EQ(detective->sessions().size(), 50);
    EXPECT_EQ(detective->sessions().first().sleepPercent, 50);
    EXPECT_EQ(detective->sessions().last().sleepPercent, 1);
    EXPECT_EQ(stored(), detective->sessions());
}

struct AlertCase {
    const char* name;
    qint64 sleepPercent, wakePercent;
    bool pluggedAtSleep, pluggedAtWake;
    bool enabled, sleepDrain;
    qint64 threshold;
    bool alerts;
};

TEST_F(Detective, DecidesTheDrainAlert) {
    // The threshold itself is included: 80 to 65 is a drop of 15 and alerts, 80 to 66 is 14 and
    // does not. The last two rows show that the drop keeps its sign: 40 to 80 gives -40, which
    // stays below a threshold of 0, while an unchanged charge gives 0 and reaches it.
    const AlertCase cases[] = {
        {"a drop at the threshold", 80, 65, false, false, true, true, 15, true},
        {"one point less", 80, 66, false, false, true, true, 15, false},
        {"master switch off", 80, 40, false, false, false, true, 15, false},
        {"sleep-drain alert off", 80, 40, false, false, true, false, 15, false},
        {"plugged in at sleep", 80, 40, true, false, true, true, 15, false},
        {"plugged in at wake", 80, 40, false, true, true, true, 15, false},
        {"the charge rose", 40, 80, false, false, true, true, 0, false},
        {"no drop against a threshold of 0", 80, 80, false, false, true, true, 0, true},
    };
    for (const AlertCase& c : cases) {
        settings.setEnabled(c.enabled);
        settings.setSleepDrain(c.sleepDrain);
        settings.setSleepDrainThreshold(c.threshold);
        const Session night{QUuid::createUuid(), Date{0},         Date{28800}, c.sleepPercent, c.wakePercent,
                            c.pluggedAtSleep,    c.pluggedAtWake, 0,           {}};
        EXPECT_EQ(SleepDrainDetective::isAlertDue(night, &settings), c.alerts) << c.name;
    }
    EXPECT_FALSE(SleepDrainDetective::isAlertDue(Session{QUuid(), Date{0}, Date{28800}, 80, 10}, nullptr))
        << "no settings, no alert";
}

TEST_F(Detective, TheAlertIsDecidedOnceBeforeTheAnalysisWhichFillsTheSessionLater) {
    ScopedLocale english(kEnglish);
    QSemaphore logAsked;
    QSemaphore logMayAnswer;
    // Called on the reading thread. It reports that it was asked, then waits, so the test can look
    // at the state between the recording and the analysis.
    log = [&](Date, Date) -> std::optional<QByteArray> {
        logAsked.release();
        logMayAnswer.acquire();
        return QByteArray("2026-07-03 01:00:00 +0200 Assertions          \tPID 1(Kestrin) Created "
                          "PreventSystemSleep \"Keep display awake (Brightwell)\" 00:00:00\n") +
               "2026-07-03 02:00:00 +0200 DarkWake            \tDarkWake from Suspend";
    };
    // No start() is needed to record a session by hand. The settings are left at their defaults,
    // under which a drop of 18 points is enough for a card.
    build().setSettings(&settings);
    const Date sleepAt = Date::fromUnixSeconds(1783026000);  // 2026-07-02 23:00 +0200
    detective->recordSession(sleepAt, 80, false, sleepAt.addingSeconds(21600), 62, false);
    // The log is still held back here, so the card cannot depend on its outcome. Its rate is 18
    // points over 6 hours, hence 3.0 % per hour.
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.first().detail, "Asleep 6h 0m · 3.0%/h. Details on the Battery tab.");
    // The window is noted before log() is entered, so once this succeeds it can be read here. It
    // runs from two minutes before the sleep to ten seconds after the wake, 22:58:00 to 05:00:10.
    ASSERT_TRUE(logAsked.tryAcquire(1, 5000));
    EXPECT_EQ(windows.value(0), (std::pair{sleepAt.addingSeconds(-120), sleepAt.addingSeconds(21610)}));

    int changes = 0;
    // Connected after the recording, so the count holds only changes that come from then on.
    QObject::connect(detective.get(), &SleepDrainDetective::sessionsChanged, [&changes] { ++changes; });
    logMayAnswer.release();
    ASSERT_TRUE(waitFor([&] { return changes == 1; }));
    const Session& session = detective->sessions().first();
    EXPECT_EQ(session.darkWakes, 1);
    // Created at 01:00 and never released: held to the window's end, 05:00:10.
    EXPECT_EQ(session.culprits, (QList<Culprit>{{"Keep Awake (Brightwell)", 14410, "Keep display awake (Brightwell)"}}));
    EXPECT_EQ(stored(), detective->sessions());
    EXPECT_EQ(cards.size(), 1) << "the analysis raises no second card";
}

TEST_F(Detective, AnAnalysisThatCannotBeReadOrArrivesTooLateChangesNothing) {
    const QByteArray line = "2026-07-03 01:00:00 +0200 DarkWake            \tDarkWake from Suspend";
    QSemaphore logMayAnswer;
    std::atomic<int> reads = 0;
    log = [&](Date, Date) -> std::optional<QByteArray> {
        // The first read waits and then gives a good log for a session that has left the list; the
        // second gives a log that cannot be decoded for a session that is still there. Neither may
        // change the file.
        if (++reads > 1) return "\xff\xfe" + line;  // bytes that are not UTF-8 are no log
        logMayAnswer.acquire();
        return line;
    };
    build();
    const Date sleepAt = Date::fromUnixSeconds(1783026000);
    detective->recordSession(sleepAt, 80, false, sleepAt.addingSeconds(28800), 70, false);
    const QByteArray written = readFile(path());
    // The session leaves the list before its analysis is back.
    detective->setSessions({});
    logMayAnswer.release();
    detective->recordSession(sleepAt, 80, false, sleepAt.addingSeconds(28800), 70, false);
    const QByteArray second = readFile(path());
    // Both reads must have begun before the detective is taken down, or the test could pass
    // without having tried the second case.
    ASSERT_TRUE(waitFor([&] { return reads == 2; }));
    detective.reset();  // waits for the analyses; their answers find no one
    // Gives any answer still queued a chance to be delivered, so that a late write would show up
    // in the file.
    QCoreApplication::processEvents();
    // Both recordings use the same times and charges, so the files can only differ by the
    // session's id. This makes sure that the comparison below is about the second session.
    EXPECT_NE(written, second);
    EXPECT_EQ(readFile(path()), second);
    EXPECT_EQ(SleepDrainDetective::decode(second).value_or(QList<Session>{}).value(0).darkWakes, 0);
}

TEST(SleepDrainCard, CarriesTheDropAndTheFirstMatchingDetail) {
    ScopedLocale english(kEnglish);
    Session night{QUuid::createUuid(), Date{0}, Date{21600}, 80, 62, false, false, 2, {}};
    SmartAlert card = SleepDrainDetective::makeAlert(night);
    EXPECT_EQ(card.kind, AlertKind::sleepDrain);
    EXPECT_EQ(card.percent, 62);
    EXPECT_FALSE(card.charging);
    EXPECT_FALSE(card.sticky);
    EXPECT_FALSE(card.symbolOverride);
    EXPECT_EQ(card.title, "Lost 18% overnight");
    EXPECT_EQ(card.detail, "Asleep 6h 0m · 3.0%/h. Details on the Battery tab.");

    // The program's own hold decides the text although Chrome held on for longer, 11100 s against
    // 3600 s. When Chrome is alone, the text gives its time: 11100 s are 3 h 5 min.
    night.culprits = {{"Keep Awake (Brightwell)", 3600, "Keep display awake (Brightwell)"}, {"Chrome", 11100, "x"}};
    EXPECT_EQ(SleepDrainDetective::makeAlert(night).detail,
              "Keep Awake was left on — it kept your computer from resting.");
    night.culprits = {{"Chrome", 11100, "Video Wake Lock"}};
    EXPECT_EQ(SleepDrainDetective::makeAlert(night).detail, "Chrome kept it awake for 3h 5m.");

    // The charge rose and no time passed. The loss is shown as 0 rather than -20, the length as at
    // least one minute, and the rate as 0.0 instead of a division by zero.
    const Session rose{QUuid::createUuid(), Date{0}, Date{0}, 40, 60, false, false, 0, {}};
    card = SleepDrainDetective::makeAlert(rose);
    EXPECT_EQ(card.title, "Lost 0% overnight");
    EXPECT_EQ(card.detail, "Asleep 1m · 0.0%/h. Details on the Battery tab.") << "no length, no rate";
}

// --- The file ---

const Session kGoldenNight{QUuid("{6F1C2E4A-0B3D-4E5F-8A9B-1C2D3E4F5A6B}"),
                           Date{804726000.5},
                           Date{804754800.25},
                           80,
                           62,
                           false,
                           false,
                           2,
                           {{"Google Chrome", 11100, "Video Wake Lock"}, {"Keep Awake (Brightwell)", 3600.5, "Keep"}}};
// The counterpart to the night above: whole seconds instead of fractions, plugged in at both ends,
// and an empty culprit list.
const Session kGoldenDay{QUuid("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"), Date{804600000}, Date{804603600}, 95, 95,
                         true, true, 0, {}};

QByteArray goldenFile() {
    // Trimmed because the fixture is compared byte for byte, and a newline at its end is not part
    // of the encoding.
    return readFile(testpaths::fixtures() + "/sleepdrain/sleepdrain.json").trimmed();
}

TEST(SleepDrainFile, IsTheGoldenCompactArrayNewestFirst) {
    EXPECT_EQ(SleepDrainDetective::encode({kGoldenNight, kGoldenDay}), goldenFile());
    EXPECT_EQ(SleepDrainDetective::decode(goldenFile()), (QList<Session>{kGoldenNight, kGoldenDay}));
}

TEST(SleepDrainFile, EveryKeyIsRequiredAndTyped) {
    const QJsonObject night = SleepDrainDetective::sessionJson(kGoldenNight, &StoreFile::dateValue);
    // Changes a single key of a valid session, so a failed decode can only be due to that key. An
    // undefined value stands for leaving the key out.
    const auto decodesWith = [&night](const char* key, const QJsonValue& value) {
        QJsonObject changed = night;
        if (value.isUndefined())
            changed.remove(key);
        else
            changed[key] = value;
        return SleepDrainDetective::decode(QJsonDocument(QJsonArray{changed}).toJson()).has_value();
    };
    EXPECT_TRUE(decodesWith("id", "6f1c2e4a-0b3d-4e5f-8a9b-1c2d3e4f5a6b")) << "either case";
    for (const char* key : {"id", "sleepAt", "wakeAt", "sleepPercent", "wakePercent", "pluggedAtSleep",
                            "pluggedAtWake", "darkWakes", "culprits"})
        EXPECT_FALSE(decodesWith(key, QJsonValue::Undefined)) << "without " << key;
    // Kinds are not converted: a number in quotes, a percentage with a fraction, or 0 in place of
    // false makes the session invalid. The same holds inside a culprit, where all three keys are
    // needed.
    const std::pair<const char*, QJsonValue> wrongKinds[] = {
        {"id", "not a uuid"},        {"sleepAt", "804726000"}, {"sleepPercent", 80.5}, {"pluggedAtWake", 0},
        {"darkWakes", "2"},          {"culprits", QJsonObject{}},
        {"culprits", QJsonArray{QJsonObject{{"name", "x"}, {"heldSeconds", 1}}}},
        {"culprits", QJsonArray{QJsonObject{{"name", "x"}, {"heldSeconds", "1"}, {"assertion", "y"}}}},
        {"culprits", QJsonArray{1}},
    };
    for (const auto& [key, value] : wrongKinds)
        EXPECT_FALSE(decodesWith(key, value)) << key << " as " << QJsonDocument(QJsonArray{value}).toJson().toStdString();
    EXPECT_FALSE(SleepDrainDetective::decode("{}"));
    // An empty array is a valid file without sessions. It must differ from a failed decode, which
    // gives no list at all.
    EXPECT_EQ(SleepDrainDetective::decode("[]"), QList<Session>{});
}

TEST_F(Detective, LoadsAsStoredAndSetsADamagedFileAside) {
    // Stored order is kept: no sorting.
    writeFile(path(), SleepDrainDetective::encode({kGoldenDay, kGoldenNight}));
    EXPECT_EQ(build().sessions(), (QList<Session>{kGoldenDay, kGoldenNight}));

    // The name of the set-aside file carries the time from this clock, with hyphens for the
    // colons, so the clock must be set before the damaged file is loaded.
    battery.clock.set(Date::fromUnixSeconds(1772356500));  // 2026-03-01T09:15:00Z
    writeFile(path(), "[{\"id\": 1}]");
    EXPECT_TRUE(build().sessions().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
    // The damaged content is kept unchanged under the new name, which frees the usual path for the
    // next recording.
    EXPECT_EQ(readFile(QDir(battery.folder.path()).filePath("sleepdrain.corrupt-2026-03-01T09-15-00Z.json")),
              "[{\"id\": 1}]");
    detective->recordSession(Date{0}, 80, false, Date{3600}, 70, false);
    EXPECT_EQ(stored().value_or(QList<Session>{}).size(), 1) << "a fresh file";
}

TEST_F(Detective, LeavesAFileItCannotReadAsItIs) {
    const QByteArray stored = SleepDrainDetective::encode({kGoldenNight});
    writeFile(path(), stored);
    // Unlike damaged content, a file that cannot be opened may be perfectly good. It must be
    // neither set aside nor overwritten.
    setMode(path(), 0);
    {
        // File modes do not stop root, so the test gives up root's access for this block, or skips
        // if it cannot. Leaving the block ends that.
        FileAccessAsUser user(battery.folder.path());
        if (!user.active()) GTEST_SKIP() << "cannot drop root's file access";
        EXPECT_TRUE(build().sessions().isEmpty());
        detective->recordSession(Date{0}, 80, false, Date{3600}, 70, false);
        EXPECT_EQ(detective->sessions().size(), 1) << "kept in memory";
    }
    // Makes the file readable again for the comparison, which shows that the recording above
    // stayed out of it.
    setMode(path(), 0600);
    EXPECT_EQ(readFile(path()), stored);
}

TEST_F(Detective, PendingSleepIsADataValueThatMustDecode) {
    build();
    const Pending pending{Date{804726000.5}, 80, true};
    detective->savePending(pending);
    // The suite keeps the kind of a value, and the pending sleep is JSON text stored as Data.
    EXPECT_EQ(suite.kindOf(SleepDrainDetective::kPendingKey), Defaults::Kind::Data);
    EXPECT_EQ(QJsonDocument::fromJson(*suite.data(SleepDrainDetective::kPendingKey)).object(),
              (QJsonObject{{"date", 804726000.5}, {"percent", 80}, {"plugged", true}}));
    EXPECT_EQ(detective->loadPending(), pending);
    // Text that is not JSON, a percentage given as a string and a missing key each count as no
    // pending sleep, with no partial result.
    for (const QByteArray& odd : {QByteArray("not json"), QByteArray(R"({"date": 1, "percent": "80", "plugged": true})"),
                                  QByteArray(R"({"date": 1, "percent": 80})")}) {
        suite.setData(SleepDrainDetective::kPendingKey, odd);
        EXPECT_FALSE(detective->loadPending()) << odd.toStdString();
    }
    suite.setText(SleepDrainDetective::kPendingKey, "{}");
    EXPECT_FALSE(detective->loadPending());
    // Saving nothing removes the key itself, even when it holds a value that did not decode.
    detective->savePending(std::nullopt);
    EXPECT_FALSE(suite.contains(SleepDrainDetective::kPendingKey));
}

}  // namespace
