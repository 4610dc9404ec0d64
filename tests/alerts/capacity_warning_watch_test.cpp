/*
 * Checks the warning for battery capacity that stays under a limit: first the pure decision over a
 * list of daily samples, then the card it leads to, then the object that stores its latch and
 * hands cards to a callback, and last the debounced triggers. The latch, kept under
 * kFiredBelowKey, is the limit the last warning fired at, and no latch means armed. Tests with a
 * Fixture evaluate step after step against one stored latch, so reordering their steps changes
 * what each one proves.
 */
#include "alerts/capacity_warning_watch.h"
#include "event_wait.h"
#include "settings/alert_settings.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

constexpr double kDay = 86400.0;

// Makes one sample per entry, a day apart and oldest first: three entries are dated two days ago,
// yesterday and now. The clock is read once, so the spacing is exact, and only the health differs
// between samples.
QList<HealthSample> days(const QList<qint64>& healths) {
    QList<HealthSample> samples;
    const Date now = Date::now();
    for (int i = 0; i < healths.size(); ++i) {
        samples.append({now.addingSeconds(-(healths.size() - 1 - i) * kDay), healths[i], 300, 4000});
    }
    return samples;
}

using Watch = CapacityWarningWatch;

TEST(CapacityWarningWatchTest, LatchStateTable) {
    struct Case {
        const char* name;
        QList<qint64> healths;
        qint64 limit;
        bool on;
        std::optional<qint64> remembered;
        std::optional<qint64> warnLevel;
        std::optional<qint64> rememberedAfter;
    };
    // Firing takes three newest readings that are all strictly under the limit, and either no
    // latch or a limit lower than it. So 74, 74, 73 fires at limit 75 over a latch of 80, while
    // 76, 74, 73 does not, as 76 is too high. The last rows bracket the recovery: with limit and
    // latch at 80, 82, 82, 83 clears the latch and 81, 82, 82 keeps it.
    const Case cases[] = {
        {"armed, three days under", {79, 78, 77}, 80, true, {}, 77, 80},
        {"armed, switched off", {79, 78, 77}, 80, false, {}, {}, {}},
        {"one low day after two normal", {82, 81, 79}, 80, true, {}, {}, {}},
        {"exactly at the limit", {79, 79, 80}, 80, true, {}, {}, {}},
        {"two samples only", {70, 70}, 80, true, {}, {}, {}},
        {"fired at 80, same readings", {79, 79, 78}, 80, true, 80, {}, 80},
        {"lower limit reached", {74, 74, 73}, 75, true, 80, 73, 75},
        {"lower limit not reached", {76, 74, 73}, 75, true, 80, {}, 80},
        {"higher limit stays quiet", {74, 74, 73}, 85, true, 75, {}, 75},
        {"off keeps the latch", {70, 70, 70}, 80, false, 80, {}, 80},
        {"recovery re-arms", {82, 82, 83}, 80, true, 80, {}, {}},
        {"recovery while off re-arms", {82, 82, 83}, 80, false, 80, {}, {}},
        {"a wobble does not re-arm", {81, 82, 82}, 80, true, 80, {}, 80},
        {"two recovered samples do not re-arm", {90, 90}, 80, true, 80, {}, 80},
        {"recovery after older low readings", {60, 90, 90, 90}, 80, true, 80, {}, {}},
        {"the newest reading is the level", {77, 78, 79}, 80, true, {}, 79, 80},
    };
    for (const Case& c : cases) {
        const auto decision = Watch::decide(days(c.healths), c.limit, c.on, c.remembered);
        // The latch is compared on quiet rows too, since a wrong one would show only later, as a
        // repeated or missing card.
        EXPECT_EQ(decision.warnLevel, c.warnLevel) << c.name;
        EXPECT_EQ(decision.remembered, c.rememberedAfter) << c.name;
    }
    // The samples are sorted by date first, whatever order they come in.
    QList<HealthSample> reversed = days({90, 79, 78, 77});
    // Newest first, the list ends in 78, 79, 90. Taking its last three entries unsorted would meet
    // the 90 and find no warning, whereas by date the newest three are 79, 78, 77.
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(Watch::latestIfAllBelow(reversed, 80), 77);
}

TEST(CapacityWarningWatchTest, Card) {
    const SmartAlert card = Watch::makeAlert(78, 80, 89);
    EXPECT_EQ(card.kind, AlertKind::health);
    EXPECT_EQ(card.percent, 78);
    EXPECT_FALSE(card.charging);
    EXPECT_FALSE(card.sticky);
    EXPECT_FALSE(card.symbolOverride);
    EXPECT_EQ(card.title, "Capacity below 80%");
    EXPECT_EQ(card.detail,
              QString::fromUtf8(
                  "Measured capacity has stayed under 80% for 3 days (now 78%). The system’s own figure is 89%."));
    EXPECT_EQ(Watch::makeAlert(78, 80, 0).detail,
              "Measured capacity has stayed under 80% for 3 days (now 78%).");
    // An absent system figure and a figure of 0 both drop the second sentence.
    EXPECT_EQ(Watch::makeAlert(78, 80, std::nullopt).detail, Watch::makeAlert(78, 80, 0).detail);
    // Two cards with the same content still get different ids.
    EXPECT_NE(Watch::makeAlert(78, 80, 0).id, Watch::makeAlert(78, 80, 0).id);
}

// A watch on a suite of its own, with its cards collected.
struct Fixture {
    // The random name keeps a latch left by one test out of the next. It is declared before the
    // settings because they are built on it.
    Defaults suite = Defaults::suite("test.capacity." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    AlertSettings settings{suite};
    QList<SmartAlert> cards;
    std::optional<BatterySnapshot> reading;

    // Fills in the settings and the reading directly, without start(), so that evaluate() can be
    // called with no debounce. The callbacks capture the fixture, which must outlive the watch. A
    // second call gives a watch that shares nothing with the first but the fixture, which stands
    // for a relaunch.
    std::unique_ptr<Watch> makeWatch() {
        auto watch = std::make_unique<Watch>([this](const SmartAlert& card) { cards.append(card); }, suite);
        watch->settings = &settings;
        watch->snapshot = [this] { return reading; };
        return watch;
    }
    ~Fixture() { suite.removePersistentDomain(); }
};

TEST(CapacityWarningWatchTest, EvaluateWritesTheLatchAndFiresOnce) {
    Fixture f;
    auto watch = f.makeWatch();
    const auto low = days({79, 78, 77});

    watch->evaluate(low);
    EXPECT_TRUE(f.cards.isEmpty()) << "off out of the box";
    EXPECT_FALSE(watch->firedBelow());

    f.settings.setCapacityWarning(true);
    BatterySnapshot reading;
    reading.designCapacitymAh = 5000;
    reading.appleMaximumCapacityPercent = 86;
    f.reading = reading;
    watch->evaluate(low);
    ASSERT_EQ(f.cards.size(), 1);
    EXPECT_EQ(f.cards[0].percent, 77);
    EXPECT_TRUE(f.cards[0].detail.endsWith(QString::fromUtf8("The system’s own figure is 86%.")));
    EXPECT_EQ(f.suite.integer(Watch::kFiredBelowKey), 80);

    watch->evaluate(low);
    // The new watch can know of the earlier warning only through the stored latch.
    auto relaunched = f.makeWatch();
    relaunched->evaluate(low);
    EXPECT_EQ(f.cards.size(), 1) << "quiet again, also after a relaunch";

    f.settings.setCapacityWarningLimit(85);
    relaunched->evaluate(low);
    EXPECT_EQ(f.cards.size(), 1) << "a higher limit stays quiet";

    f.settings.setCapacityWarningLimit(75);
    relaunched->evaluate(low);
    EXPECT_EQ(f.cards.size(), 1) << "not yet under the lower limit";
    // All three are under 75, which is lower than the latch of 80, so a second card is due and the
    // latch moves down to 75.
    relaunched->evaluate(days({74, 74, 73}));
    ASSERT_EQ(f.cards.size(), 2);
    EXPECT_EQ(f.cards[1].title, "Capacity below 75%");
    EXPECT_EQ(f.suite.integer(Watch::kFiredBelowKey), 75);

    f.settings.setCapacityWarning(false);
    relaunched->evaluate(days({70, 70, 70}));
    EXPECT_EQ(f.suite.integer(Watch::kFiredBelowKey), 75) << "off keeps the latch";
    // With the latch at 75 these three fall just short of a recovery; the next list, one higher at
    // its newest reading, completes it.
    relaunched->evaluate(days({76, 77, 77}));
    EXPECT_EQ(f.suite.integer(Watch::kFiredBelowKey), 75) << "a wobble keeps it";
    relaunched->evaluate(days({77, 77, 78}));
    EXPECT_FALSE(f.suite.contains(Watch::kFiredBelowKey)) << "a recovery clears it, even while off";
    EXPECT_EQ(f.cards.size(), 2);
}

TEST(CapacityWarningWatchTest, NoSettingsNoSnapshotAndABadLatch) {
    Fixture f;
    auto watch = f.makeWatch();
    watch->settings = nullptr;
    f.settings.setCapacityWarning(true);
    watch->evaluate(days({70, 70, 70}));
    EXPECT_TRUE(f.cards.isEmpty()) << "before start there are no settings";

    watch->settings = &f.settings;
    f.reading.reset();
    f.suite.setText(Watch::kFiredBelowKey, "80");  // not an integer: counts as armed
    watch->evaluate(days({70, 70, 70}));
    ASSERT_EQ(f.cards.size(), 1);
    EXPECT_EQ(f.cards[0].detail, "Measured capacity has stayed under 80% for 3 days (now 70%).");
    EXPECT_EQ(f.suite.integer(Watch::kFiredBelowKey), 80);

    BatterySnapshot unknownHealth;  // health 0: no figure named
    f.reading = unknownHealth;
    // Without this the latch of 80 from the first card would keep the second one quiet.
    f.suite.remove(Watch::kFiredBelowKey);
    watch->evaluate(days({70, 70, 70}));
    ASSERT_EQ(f.cards.size(), 2);
    EXPECT_EQ(f.cards[1].detail, f.cards[0].detail);
}

TEST(CapacityWarningWatchTest, StartDebouncesHistoryAndSettings) {
    Fixture f;
    auto watch = f.makeWatch();
    watch->settings = nullptr;
    watch->setDebounceIntervals(60, 20);
    std::optional<QList<HealthSample>> history = days({79, 79, 78});
    int reads = 0;
    watch->start(
        &f.settings,
        [&]() {
            ++reads;
            return history;
        },
        [&] { return f.reading; });
    EXPECT_TRUE(watch->started);
    EXPECT_TRUE(watch->isHistoryEvaluationPending())
        << "the current history is evaluated one debounce after start";
    // The list is read although the warning is still off; the switch only holds back the card.
    ASSERT_TRUE(waitFor([&] { return reads == 1; }));
    EXPECT_TRUE(f.cards.isEmpty());

    // Switching the warning on evaluates the store's list once the settings are quiet.
    f.settings.setCapacityWarning(true);
    EXPECT_TRUE(watch->isSettingsEvaluationPending());
    ASSERT_TRUE(waitFor([&] { return f.cards.size() == 1; }));

    // A burst of history changes makes one evaluation.
    const int before = reads;
    for (int i = 0; i < 5; ++i) watch->historyChanged();
    ASSERT_TRUE(waitFor([&] { return !watch->isHistoryEvaluationPending(); }));
    EXPECT_EQ(reads, before + 1);

    // Once the monitor is gone the store gives nothing and nothing happens.
    f.suite.remove(Watch::kFiredBelowKey);
    history.reset();
    // With the latch removed, 79, 79, 78 would fire under 81. The count staying at 1 therefore
    // shows that an absent list ends the evaluation.
    f.settings.setCapacityWarningLimit(81);
    ASSERT_TRUE(waitFor([&] { return !watch->isSettingsEvaluationPending(); }));
    EXPECT_EQ(f.cards.size(), 1);

    // Later starts change nothing.
    watch->start(nullptr, {}, {});
    EXPECT_EQ(watch->settings, &f.settings);
}

}  // namespace
