/*
 * Drives SmartAlertEngine with made-up battery readings and device levels and checks the cards,
 * pills, notification copies and plug-in animations it sends. The engine compares each reading
 * with what it saw before, so most tests first feed a harmless reading and then the one that
 * matters. EngineTest wires the engine's callbacks to lists and counters, and its manual clock
 * moves only when a test advances it, which decides the heat and plug timing. EngineStartTest
 * instead connects the engine to a battery monitor, settings and device watch, where deliveries
 * wait for the event loop. A low or critical spell is called an episode: it opens a pill, keeps it
 * up to date and ends on power, on recovery or by a setting.
 */
#include "alerts/smart_alert_engine.h"
#include "alerts/plug_quiet.h"
#include "battery/monitor_test_support.h"
#include "devices/device_watch.h"
#include "platform/localization.h"
#include "power/significant_energy.h"
#include "settings/alert_settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using Tone = StickyAlert::Tone;

// A reading on battery, without a temperature and, unless given, without an estimate of the time
// left.
BatterySnapshot battery(qint64 percent, std::optional<qint64> minutes = std::nullopt) {
    BatterySnapshot snapshot;
    snapshot.percent = percent;
    snapshot.timeToEmptyMinutes = minutes;
    snapshot.designCapacitymAh = 8579;
    snapshot.currentMaxCapacitymAh = 8579;
    return snapshot;
}

// With charging false this is a computer that is plugged in but holding its level.
BatterySnapshot power(qint64 percent, bool charging = true) {
    BatterySnapshot snapshot = battery(percent);
    snapshot.isPluggedIn = true;
    snapshot.isCharging = charging;
    return snapshot;
}

// The default of 60 % lies well above the low threshold of 20, so only the heat rules can answer.
BatterySnapshot warm(double temperatureC, qint64 percent = 60) {
    BatterySnapshot snapshot = battery(percent);
    snapshot.temperatureC = temperatureC;
    return snapshot;
}

// Every kind but AirPods gets the phone symbol, even a device named Watch.
DeviceLevel device(const QString& id, const QString& name, qint64 percent, bool charging = false,
                   DeviceLevel::Kind kind = DeviceLevel::Kind::iPhone) {
    return {id,      name,     kind,  kind == DeviceLevel::Kind::airPods ? "airpods.pro" : "iphone",
            percent, charging, Date{}};
}

// The ID is fixed, so repeated calls describe one pair of AirPods at different levels.
DeviceLevel pods(qint64 percent, bool charging = false) {
    return device("airpods:P", "AirPods Pro", percent, charging, DeviceLevel::Kind::airPods);
}

// An engine on its own settings suite and a manual clock, recording every output.
class EngineTest : public ::testing::Test {
protected:
    // Clears the stored suite first, because values left by an earlier run would change the
    // results. Some tests call this again inside a loop to get default settings for each case; it
    // does not reset the recorded lists, the counters, the clock or the engine's memory of earlier
    // readings, so those tests use a new engine and clear what they check.
    void SetUp() override {
        suite.removePersistentDomain();
        settings = std::make_unique<AlertSettings>(suite);
        // The numbers in the tests below rest on this threshold, which is inclusive: 20 % is
        // already low.
        settings->setLowThreshold(20);
        engine.emit = [this](const SmartAlert& card) { cards.append(card); };
        engine.onPlugIn = [this] { ++plays; };
        engine.emitSticky = [this](const std::optional<StickyAlert>& pill) { pills.append(pill); };
        engine.postNotification = [this](const StickyAlert& pill) { posted.append(pill.tone); };
        engine.clearNotification = [this] { ++cleared; };
        // Devices without an entry in warnLevels warn at 20 %.
        engine.deviceThreshold = [this](const QString& id) { return warnLevels.value(id, 20); };
        engine.clock = &clock;
        engine.settings = settings.get();
    }
    void TearDown() override { suite.removePersistentDomain(); }

    // Feeds all readings at the same clock time. Tests that depend on elapsed time must advance
    // the clock between calls.
    void feed(std::initializer_list<BatterySnapshot> snapshots) {
        for (const BatterySnapshot& snapshot : snapshots) engine.evaluate(snapshot);
    }
    // Each inner list is the full set of devices at that moment, so leaving one out means it has
    // vanished.
    void levels(std::initializer_list<QList<DeviceLevel>> lists) {
        for (const QList<DeviceLevel>& list : lists) engine.evaluateDevices(list);
    }
    QList<AlertKind> kinds() const {
        QList<AlertKind> list;
        for (const SmartAlert& card : cards) list << card.kind;
        return list;
    }
    // Empty both when no pill was ever sent and when the last message took the pill down;
    // tookDown() tells these apart.
    std::optional<StickyAlert> lastPill() const { return pills.isEmpty() ? std::nullopt : pills.last(); }
    bool tookDown() const { return !pills.isEmpty() && !pills.last(); }

    Defaults suite = Defaults::suite("test.alertengine");
    std::unique_ptr<AlertSettings> settings;
    // Declared before the engine, which holds a pointer to it, so the clock is destroyed after the
    // engine.
    ManualClock clock{Date{780000000.0}};
    SmartAlertEngine engine;
    QHash<QString, qint64> warnLevels;
    QList<SmartAlert> cards;
    QList<std::optional<StickyAlert>> pills;
    QList<Tone> posted;
    int cleared = 0;
    int plays = 0;
};

TEST_F(EngineTest, NothingHappensWithoutSettings) {
    // Only the settings are taken away. With them, the drop from 50 to 4 % would raise a critical
    // card.
    engine.settings.clear();
    feed({battery(50), battery(4)});
    levels({{pods(40)}, {pods(5)}});
    engine.settingsChanged();
    EXPECT_TRUE(cards.isEmpty());
    EXPECT_TRUE(pills.isEmpty());
}

TEST_F(EngineTest, ALowEpisodeShowsOneStickyCardAndAPillThatFollowsTheReadings) {
    feed({battery(50), battery(20, 40)});
    ASSERT_EQ(kinds(), QList<AlertKind>{AlertKind::lowPredictive});
    EXPECT_TRUE(cards[0].sticky);
    EXPECT_EQ(cards[0].title, "About 40m left");
    EXPECT_EQ(cards[0].detail, "Wrap up or plug in soon.");
    EXPECT_EQ(lastPill(), (StickyAlert{Tone::low, 20, 40, "About 40m left", "Wrap up or plug in soon.",
                                       std::nullopt, std::nullopt}));

    // Counting messages shows whether anything was sent; comparing lastPill() would miss a repeat
    // of the same pill.
    const qsizetype sent = pills.size();
    feed({battery(20, 40)});
    EXPECT_EQ(pills.size(), sent) << "an unchanged pill is never re-sent";
    feed({battery(19, 35)});
    EXPECT_EQ(cards.size(), 1);
    EXPECT_EQ(lastPill()->percent, 19);
    EXPECT_EQ(lastPill()->minutesLeft, 35);

    // Without an estimate the title can't name minutes, so it falls back to the percent.
    feed({battery(19)});
    EXPECT_EQ(lastPill()->title, "19% — getting low");
    EXPECT_EQ(lastPill()->minutesLeft, std::nullopt);

    // Power ends the episode with one last green pill rather than by taking the pill down.
    feed({power(19)});
    EXPECT_EQ(lastPill(),
              (StickyAlert{Tone::charging, 19, std::nullopt, "Charging", "", std::nullopt, std::nullopt}));
    feed({battery(21)});
    EXPECT_EQ(lastPill()->tone, Tone::charging) << "nothing more once the episode ended";
}

// Rising to 21 % on battery also ends the episode, but with an empty pill: there is no charging
// state to show.
TEST_F(EngineTest, RecoveringAboveTheThresholdWithoutPowerTakesThePillDown) {
    feed({battery(50), battery(18), battery(21)});
    EXPECT_TRUE(tookDown());
    EXPECT_FALSE(engine.isEpisodeOpen());
}

// A low first reading opens the episode and sends a pill but no card and no notification, since it
// is no crossing. A first reading that isn't low clears a copy left on the desktop, provided
// copies are switched on.
TEST_F(EngineTest, TheFirstReadingOnlyPrimes) {
    struct Case {
        const char* name;
        std::function<void(AlertSettings&)> setUp;
        BatterySnapshot first;
        bool episode;
        int cleared;
        qsizetype pills;
    } const cases[] = {
        {"low at launch opens quietly", [](AlertSettings&) {}, battery(20), true, 0, 1},
        {"critical at launch opens quietly", [](AlertSettings&) {}, battery(4), true, 0, 1},
        {"low at launch without the low warning", [](AlertSettings& s) { s.setLowPredictive(false); },
         battery(20), false, 0, 0},
        {"a leftover copy goes when not low", [](AlertSettings& s) { s.setLowNotificationCenter(true); },
         battery(50), false, 1, 0},
        {"full at launch", [](AlertSettings& s) { s.setFullyCharged(true); }, power(100), false, 0, 0},
        {"past the target at launch", [](AlertSettings&) {}, power(90), false, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        c.setUp(*settings);
        // An engine primes only once, so each case needs a new one. Its callbacks are copied from
        // the fixture's engine and write to the same lists.
        SmartAlertEngine fresh;
        fresh.emit = engine.emit;
        fresh.emitSticky = engine.emitSticky;
        fresh.postNotification = engine.postNotification;
        fresh.clearNotification = engine.clearNotification;
        fresh.settings = settings.get();
        // The callbacks recorded the previous case too, so the lists and the counter are emptied
        // before the reading under test.
        cards.clear();
        pills.clear();
        posted.clear();
        cleared = 0;
        fresh.evaluate(c.first);
        EXPECT_TRUE(cards.isEmpty()) << c.name;
        EXPECT_TRUE(posted.isEmpty()) << c.name;
        EXPECT_EQ(fresh.isEpisodeOpen(), c.episode) << c.name;
        EXPECT_EQ(cleared, c.cleared) << c.name;
        EXPECT_EQ(pills.size(), c.pills) << c.name;
    }
}

TEST_F(EngineTest, ARelaunchMidEpisodeKeepsTheEarlierCopyAndRemovesItOnPower) {
    settings->setLowNotificationCenter(true);
    // Low at launch with copies switched on: the engine takes the low copy as already posted and
    // neither posts nor clears it.
    feed({battery(15, 16)});
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(lastPill()->percent, 15);
    feed({battery(4)});
    EXPECT_EQ(posted, QList<Tone>{Tone::critical}) << "critical replaces the copy taken as posted";
    // This removal is the only one, because the launch at 15 % cleared nothing.
    feed({power(4)});
    EXPECT_EQ(cleared, 1);
}

// Critical begins at 5 % and can warn again after a reading of 8 % or after a long enough time on
// power. The low card comes once per episode; if a straight drop skipped it, it follows at the
// first reading above 5 %. So 50, 5, 8, 5 gives critical at 5, low at 8 and critical again at 5,
// while 50, 5, 6, 5, 7, 5 gives only critical and low.
TEST_F(EngineTest, LowAndCriticalCardsAlongAPathOfReadings) {
    const AlertKind low = AlertKind::lowPredictive, critical = AlertKind::critical;
    struct Case {
        const char* name;
        QList<BatterySnapshot> readings;
        QList<AlertKind> cards;
        // Whether a charger counts as really plugged in depends on this gap: one second is too
        // short, the quiet time is just enough.
        double secondsApart = 1;  // between two readings
    } const cases[] = {
        {"a low crossing warns once", {battery(50), battery(20), battery(19)}, {low}},
        {"6 % is low, 5 % critical", {battery(50), battery(6), battery(5)}, {low, critical}},
        {"a straight drop to critical", {battery(50), battery(4)}, {critical}},
        {"a straight drop, then back to 6 % on battery", {battery(50), battery(4), battery(6, 12)},
         {critical, low}},
        {"low already shown before critical", {battery(50), battery(20), battery(5), battery(6)},
         {low, critical}},
        {"a flicker between 5 and 7 % repeats nothing",
         {battery(50), battery(5), battery(6), battery(5), battery(7), battery(5)}, {critical, low}},
        {"8 % re-arms critical", {battery(50), battery(5), battery(8), battery(5)}, {critical, low, critical}},
        {"power re-arms both: the charger stays in for the quiet time",
         {battery(50), battery(4), power(4), battery(4), battery(6)},
         {critical, critical, low},
         PlugQuiet::kQuietSeconds},
        {"a charger in for a second re-arms nothing", {battery(50), battery(4), power(4), battery(4), battery(6)},
         {critical, low}},
    };
    for (const Case& c : cases) {
        SetUp();
        // Card memory lives in the engine, so each path starts with a new one. The clock simply
        // runs on from case to case, as only differences in time matter.
        SmartAlertEngine fresh;
        fresh.emit = engine.emit;
        fresh.emitSticky = engine.emitSticky;
        fresh.settings = settings.get();
        fresh.clock = &clock;
        cards.clear();
        for (const BatterySnapshot& reading : c.readings) {
            clock.advance(c.secondsApart);
            fresh.evaluate(reading);
        }
        EXPECT_EQ(kinds(), c.cards) << c.name;
    }
}

TEST_F(EngineTest, TheLowCardAfterAStraightDropToCriticalKeepsThePillRed) {
    // The card and the pill differ on purpose at 6 %: the card is the low one, with its 12
    // minutes, while the pill keeps its critical tone and wording.
    feed({battery(50), battery(4), battery(6, 12)});
    ASSERT_EQ(kinds(), (QList<AlertKind>{AlertKind::critical, AlertKind::lowPredictive}));
    EXPECT_EQ(cards[1].title, "About 12m left");
    EXPECT_EQ(lastPill()->tone, Tone::critical) << "the tone stays critical once reached";
    EXPECT_EQ(lastPill()->title, "6% — plug in now");
    feed({battery(5), battery(7)});
    EXPECT_EQ(cards.size(), 2) << "neither card comes again below 8 %";
}

// Closing a low pill silences its updates, yet reaching critical opens it again. Closing it while
// critical is final for the episode: 8 % re-arms the critical card, so 5 % sends a second one, but
// no pill comes with it.
TEST_F(EngineTest, CriticalBringsAClosedPillBackOnceRed) {
    feed({battery(50), battery(15)});
    engine.stickyDismissed();
    const qsizetype sent = pills.size();
    feed({battery(14)});
    EXPECT_EQ(pills.size(), sent);
    feed({battery(5)});
    EXPECT_EQ(kinds().last(), AlertKind::critical);
    EXPECT_EQ(lastPill()->tone, Tone::critical);

    engine.stickyDismissed();
    const qsizetype again = pills.size();
    feed({battery(6), battery(8), battery(5)});
    EXPECT_EQ(kinds().count(AlertKind::critical), 2);
    EXPECT_EQ(pills.size(), again) << "a pill closed while critical stays away";
}

// The spell needs 120 seconds at or above the threshold of 45: nothing at 119, a card one second
// later. After a card, the temperature must drop below 42, the threshold minus 3, before another
// is possible.
TEST_F(EngineTest, TheHeatCardNeedsASustainedSpell) {
    settings->setHeatThresholdC(45);
    // The first reading only primes; the spell starts with the 45° reading after it.
    feed({warm(30)});
    feed({warm(45)});
    clock.advance(119);
    feed({warm(46)});
    EXPECT_TRUE(cards.isEmpty()) << "119 s at or above the threshold";
    clock.advance(1);
    feed({warm(46)});
    EXPECT_EQ(kinds(), QList<AlertKind>{AlertKind::heat});
    EXPECT_EQ(cards[0].title, QString::fromUtf8("Running hot · 46.0°"));
    EXPECT_EQ(cards[0].detail, "Give it a moment to cool down.");

    // 42 °C is not below the threshold − 3: no re-arm, and a new spell shows nothing.
    feed({warm(42)});
    clock.advance(10);
    feed({warm(46)});
    // Long enough for a whole spell, so only the missing re-arm holds the card back.
    clock.advance(200);
    feed({warm(46)});
    EXPECT_EQ(cards.size(), 1);

    // Below 42 re-arms; the spell starts again at the next hot reading.
    feed({warm(41.9)});
    // A first spell starts here and ends 60 seconds later at 44.9°. The next 47° reading comes 160
    // seconds after this one, which would be enough if the dip had not reset the count.
    feed({warm(47)});
    clock.advance(60);
    feed({warm(44.9)});
    clock.advance(100);
    feed({warm(47)});
    EXPECT_EQ(cards.size(), 1) << "a dip below the threshold restarts the spell";
    clock.advance(120);
    feed({warm(47)});
    EXPECT_EQ(kinds(), (QList<AlertKind>{AlertKind::heat, AlertKind::heat}));
}

TEST_F(EngineTest, AReadingWithoutTemperatureCountsAsColdAndEndsTheSpell) {
    feed({warm(30), warm(50)});
    clock.advance(100);
    // No temperature is given, so this breaks the spell. Otherwise the reading 30 seconds later
    // would be 130 seconds into it and raise the card.
    feed({battery(60)});
    clock.advance(30);
    feed({warm(50)});
    EXPECT_TRUE(cards.isEmpty()) << "the spell began again 0 s ago";
    clock.advance(120);
    feed({warm(50)});
    EXPECT_EQ(kinds(), QList<AlertKind>{AlertKind::heat});
}

// Fahrenheit is converted before rounding to one decimal: 41 × 9 / 5 + 32 = 105.8.
TEST_F(EngineTest, HeatTitlesInCelsiusAndFahrenheit) {
    EXPECT_EQ(SmartAlertEngine::heatTitle(41.0, false), QString::fromUtf8("Running hot · 41.0°"));
    EXPECT_EQ(SmartAlertEngine::heatTitle(41.0, true), QString::fromUtf8("Running hot · 105.8°"));
    {
        ScopedLocale german(kGerman);
        // 46.25 has an exact binary value, so one decimal is a true tie, and the expected text
        // ends in 2, not 3. The comma comes from the German locale.
        EXPECT_EQ(SmartAlertEngine::heatTitle(46.25, false), QString::fromUtf8("Running hot · 46,2°"));
    }

    // The unit is read from the standard defaults, not from the fixture's suite, so SetUp() and
    // TearDown() don't reset it. It is removed before the ASSERT below, which could leave the test
    // early and pass the unit on to other tests.
    Defaults::standard().setText("tempUnit", "fahrenheit");
    // With no waiting time, the first hot reading after the priming one raises the card.
    engine.heatSustainSeconds = 0;
    feed({warm(30), warm(50)});
    Defaults::standard().remove("tempUnit");
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].title, QString::fromUtf8("Running hot · 122.0°"));
}

// The card comes on reaching 80 %. A fall to 78 % is exactly two below and doesn't re-arm; 77 %
// does, so the return to 80 % warns again.
TEST_F(EngineTest, ChargeProtectionReArmsTwoBelowTheTargetOrOffPower) {
    settings->setChargeTarget(80);
    feed({power(70), power(80), power(79), power(78)});
    EXPECT_EQ(kinds(), QList<AlertKind>{AlertKind::chargeProtect});
    EXPECT_EQ(cards[0].title, QString::fromUtf8("80% — you’re set"));
    EXPECT_TRUE(cards[0].charging);
    feed({power(77), power(80)});
    EXPECT_EQ(cards.size(), 2) << "77 % re-arms";
    feed({battery(80)});
    // Time on battery has to reach the quiet time, or plugging in again would count as a flapping
    // connector and bring no card.
    clock.advance(PlugQuiet::kQuietSeconds);
    feed({power(81)});
    EXPECT_EQ(cards.size(), 3) << "off power re-arms";
    feed({power(90, false)});
    EXPECT_EQ(cards.size(), 3) << "plugged in without charging still counts as on power";
}

// A stored target far out of range acts as the nearest sensible one would, its re-arm margin
// taken without wrapping round (the smallest number minus two would re-arm every full battery).
TEST_F(EngineTest, AChargeTargetAtTheEndsOfTheNumbersActsAsZeroOrAHundredAndOne) {
    BatterySnapshot full = power(99, false);
    full.isFullyCharged = true;
    // Runs one fixed path of readings on a new engine and returns a copy of the card kinds, so a
    // later call that clears the list can't change an earlier result. The path is plugged in
    // twice, with the quiet time between.
    const auto cardsFor = [&](qint64 target) {
        cards.clear();
        settings->setChargeTarget(target);
        SmartAlertEngine fresh;
        // Only cards matter here; the other outputs are cleared explicitly.
        fresh.emit = [this](const SmartAlert& card) { cards.append(card); };
        fresh.onPlugIn = nullptr;
        fresh.emitSticky = nullptr;
        fresh.postNotification = nullptr;
        fresh.clearNotification = nullptr;
        fresh.clock = &clock;
        fresh.settings = settings.get();
        for (const BatterySnapshot& snapshot : {battery(50), power(90), full, power(99), battery(99)})
            fresh.evaluate(snapshot);
        clock.advance(PlugQuiet::kQuietSeconds);
        fresh.evaluate(power(99));
        return kinds();
    };
    EXPECT_EQ(cardsFor(std::numeric_limits<qint64>::min()), cardsFor(0));
    EXPECT_EQ(cardsFor(std::numeric_limits<qint64>::max()), cardsFor(101));
    // With a target of zero any level on power is past it and never falls below the re-arm point,
    // so only unplugging re-arms: one card for each of the two plug-ins.
    EXPECT_EQ(cardsFor(0).count(AlertKind::chargeProtect), 2) << "once per plug";
}

TEST_F(EngineTest, FullyChargedIsShownOncePerPlug) {
    settings->setFullyCharged(true);
    // Otherwise the charge target's card would appear in the same list.
    settings->setChargeProtect(false);
    BatterySnapshot full = power(99, false);
    full.isFullyCharged = true;
    feed({power(90), full, power(100, false)});
    ASSERT_EQ(kinds(), QList<AlertKind>{AlertKind::fullyCharged});
    // The reading says 99 % with the full flag set, but the card shows 100.
    EXPECT_EQ(cards[0].percent, 100);
    EXPECT_EQ(cards[0].detail, "Unplug when you can — 100% all day adds wear.");
    feed({battery(99)});
    // The time on battery makes the next plug-in a new one, so the full card may come again.
    clock.advance(PlugQuiet::kQuietSeconds);
    feed({full});
    EXPECT_EQ(cards.size(), 2);
}

// With alerts off, both plug-ins still play: the first plug change is free, and the second follows
// after the quiet time.
TEST_F(EngineTest, TheMasterSwitchSilencesCardsButNotThePlugInAnimation) {
    settings->setEnabled(false);
    feed({battery(50), battery(4), power(4), battery(4)});
    clock.advance(PlugQuiet::kQuietSeconds);
    feed({power(60)});
    EXPECT_TRUE(cards.isEmpty());
    EXPECT_TRUE(pills.isEmpty());
    EXPECT_EQ(plays, 2);

    settings->setChargeGlow(false);
    feed({battery(60), power(60)});
    EXPECT_EQ(plays, 2);
}

TEST_F(EngineTest, ThePlugInAnimationNeedsAPreviousReadingAndLooksAtThePlugAlone) {
    // Already plugged in at the first reading: with no earlier reading there is no change to
    // greet.
    feed({power(50)});
    EXPECT_EQ(plays, 0);
    feed({battery(50)});
    clock.advance(PlugQuiet::kQuietSeconds);
    feed({power(50, false)});
    EXPECT_EQ(plays, 1);
    // A charging flag without a plug must not look like a plug-in.
    BatterySnapshot chargingUnplugged = battery(50);
    chargingUnplugged.isCharging = true;
    feed({battery(50), chargingUnplugged});
    EXPECT_EQ(plays, 1);
}

TEST(PlugQuiet, APlugChangeStartsNothingSoonAfterTheLastChangeOrStart) {
    const Date now{5000};
    // Turns seconds before now into a date. A negative value gives a date after now, as when the
    // clock was set back.
    const auto ago = [&](std::optional<double> seconds) {
        return seconds ? std::optional<Date>(now.addingSeconds(-*seconds)) : std::nullopt;
    };
    // The limit is inclusive: exactly the quiet time allows a start, a tenth of a second less does
    // not. Both the last plug change and the last start must be far enough back, and dates after
    // now don't block.
    const double quiet = PlugQuiet::kQuietSeconds;
    struct Case {
        const char* name;
        std::optional<double> previousChange, lastStart;
        bool allows;
    } cases[] = {
        {"the first change", std::nullopt, std::nullopt, true},
        {"a flap a second after the last change", 1, std::nullopt, false},
        {"just inside the quiet time", quiet - 0.1, std::nullopt, false},
        {"the quiet time over", quiet, std::nullopt, true},
        {"long quiet, but started ten seconds ago", 600, 10, false},
        {"long quiet, started long ago", 600, 300, true},
        {"moments after now (the clock was set back)", -30, -5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlugQuiet::allows(now, ago(c.previousChange), ago(c.lastStart)), c.allows) << c.name;
}

// A loose connector flips the plug every second: one animation and one card, until it settles.
TEST_F(EngineTest, AFlappingPlugPlaysAndRaisesItsCardsOnce) {
    settings->setFullyCharged(true);
    settings->setChargeProtect(false);
    BatterySnapshot full = power(100, false);
    full.isFullyCharged = true;
    // Each round takes two seconds, so thirty rounds make a minute in which no state lasts longer
    // than one second.
    const auto flap = [&](const BatterySnapshot& off, const BatterySnapshot& on, int times) {
        for (int flip = 0; flip < times; ++flip) {
            clock.advance(1);
            feed({off});
            clock.advance(1);
            feed({on});
        }
    };
    feed({battery(100)});
    clock.advance(600);
    // The first plug change with a long quiet time before it, so it plays and shows the full card.
    feed({full});
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(kinds(), QList<AlertKind>{AlertKind::fullyCharged});
    flap(battery(100), full, 30);
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(cards.size(), 1);

    // Settled on battery for the quiet time: the next plug-in is greeted again.
    clock.advance(1);
    feed({battery(100)});
    // The quiet time counts from the last plug change, not from the last animation.
    clock.advance(PlugQuiet::kQuietSeconds);
    feed({full});
    EXPECT_EQ(plays, 2);
    EXPECT_EQ(cards.size(), 2);

    // Low on battery: the low card came once; plugging in and out again brings no other.
    cards.clear();
    clock.advance(600);
    feed({battery(15)});
    ASSERT_EQ(kinds(), QList<AlertKind>{AlertKind::lowPredictive});
    // Here the two roles are swapped: each round plugs in first and unplugs second, so the
    // flapping ends on battery with the episode open again.
    flap(power(15), battery(15), 30);
    EXPECT_EQ(cards.size(), 1);
    EXPECT_EQ(plays, 2) << "the plug-ins of the flapping play nothing";
    EXPECT_TRUE(engine.isEpisodeOpen()) << "the pill still follows the plug";
}

// The drop to critical posts a second copy without a removal in between, and moving between 6 and
// 5 % posts nothing more.
TEST_F(EngineTest, TheCopyIsPostedOncePerTone) {
    settings->setLowNotificationCenter(true);
    feed({battery(50), battery(18, 30), battery(15, 20), battery(4), battery(6), battery(5)});
    EXPECT_EQ(posted, (QList<Tone>{Tone::low, Tone::critical}));
    feed({power(5)});
    EXPECT_EQ(cleared, 2) << "the launch's leftover and the end of the episode";
}

TEST_F(EngineTest, SettingsChangedMidEpisode) {
    feed({battery(50), battery(15, 30)});
    ASSERT_TRUE(lastPill());

    settings->setLowNotificationCenter(true);
    // Settings take effect only when the engine is told; no new reading is needed, as it works
    // from the last one.
    engine.settingsChanged();
    EXPECT_EQ(posted, QList<Tone>{Tone::low}) << "switched on during an episode: posted at once";
    settings->setLowNotificationCenter(false);
    engine.settingsChanged();
    EXPECT_EQ(cleared, 1);

    // The battery is at 15 %, so a threshold of 16 still covers it, while 14 makes it count as
    // recovered and takes the pill down.
    settings->setLowThreshold(16);
    engine.settingsChanged();
    EXPECT_TRUE(engine.isEpisodeOpen()) << "still at or above the percent";
    settings->setLowThreshold(14);
    engine.settingsChanged();
    EXPECT_FALSE(engine.isEpisodeOpen());
    EXPECT_TRUE(tookDown());
}

TEST_F(EngineTest, HeaviestApplicationNamesTheLowAndHeatTexts) {
    SignificantEnergy energy;
    // Compiler and Browser tie at 9.5, and the expected texts name Compiler, the one listed first.
    energy.stop({{"a", "Mail", 3.0}, {"b", "Compiler", 9.5}, {"c", "Browser", 9.5}});
    engine.energy = &energy;
    engine.heatSustainSeconds = 0;
    feed({battery(50), battery(18, 30)});
    EXPECT_EQ(cards.last().detail, "Compiler is the heaviest right now — wrap up or plug in.");
    // The cool reading at 60 % also ends the low episode, so the last card can only be the heat
    // card.
    feed({warm(30, 60), warm(50, 60)});
    EXPECT_EQ(cards.last().detail, "Compiler is the cause. It cools when done.");
}

// Zero minutes reads like an unknown time, and one minute takes the singular. An action of nothing
// reads like no answer from the system, and hybrid sleep is called sleep.
TEST_F(EngineTest, CriticalDetailsByMinutesLeftAndWhatTheSystemWillDo) {
    using Action = PowerSources::CriticalAction;
    struct Case {
        std::optional<Action> action;  // none: the system does not say
        std::optional<qint64> minutes;
        const char* detail;
    } const cases[] = {
        {std::nullopt, std::nullopt, "Your computer will run out of power very soon."},
        {std::nullopt, 0, "Your computer will run out of power very soon."},
        {std::nullopt, 1, "Your computer will run out of power in about 1 minute."},
        {std::nullopt, 8, "Your computer will run out of power in about 8 minutes."},
        {Action::nothing, 8, "Your computer will run out of power in about 8 minutes."},
        {Action::sleep, std::nullopt, "Your computer will sleep very soon."},
        {Action::sleep, 1, "Your computer will sleep in about 1 minute."},
        {Action::sleep, 4, "Your computer will sleep in about 4 minutes."},
        {Action::hybridSleep, 4, "Your computer will sleep in about 4 minutes."},
        {Action::hibernate, std::nullopt, "Your computer will hibernate very soon."},
        {Action::hibernate, 1, "Your computer will hibernate in about 1 minute."},
        {Action::hibernate, 8, "Your computer will hibernate in about 8 minutes."},
        {Action::powerOff, 0, "Your computer will shut down very soon."},
        {Action::powerOff, 1, "Your computer will shut down in about 1 minute."},
        {Action::powerOff, 8, "Your computer will shut down in about 8 minutes."},
    };
    for (const Case& c : cases) {
        const auto texts = SmartAlertEngine::criticalTexts(battery(3, c.minutes), c.action);
        EXPECT_EQ(texts.title, QString::fromUtf8("3% — plug in now"));
        EXPECT_EQ(texts.detail, c.detail) << c.detail;
    }
}

TEST_F(EngineTest, TheCriticalCardSaysWhatTheSystemWillDo) {
    feed({battery(50), battery(4, 8)});
    ASSERT_FALSE(cards.isEmpty());
    EXPECT_EQ(cards.last().detail, "Your computer will run out of power in about 8 minutes.")
        << "nothing is known of the system's action";
    // The text is chosen when the card is made, so the new action shows in the next critical card.
    engine.criticalAction = PowerSources::CriticalAction::hibernate;
    // Recovering above the threshold ends the first episode and re-arms the critical card, so the
    // second drop to 4 % warns again.
    feed({battery(60), battery(50), battery(4, 8)});
    EXPECT_EQ(cards.last().detail, "Your computer will hibernate in about 8 minutes.");
    ASSERT_TRUE(lastPill());
    EXPECT_EQ(lastPill()->detail, "Your computer will hibernate in about 8 minutes.")
        << "the pill says it too";
}

// --- Device rules ---

TEST_F(EngineTest, DeviceCardsForOneTwoAndThreeDevices) {
    struct Case {
        const char* name;
        QList<DeviceLevel> low;
        const char* title;
        const char* detail;
        qint64 percent;
        std::optional<QString> symbol;
    } const cases[] = {
        {"one pair of AirPods",
         {pods(19)},
         "AirPods Pro at 19%",
         "Put them in the case before they run out.",
         19,
         "airpods.pro"},
        {"one phone",
         {device("U1", "Ivo’s iPhone", 12)},
         "Ivo’s iPhone at 12%",
         "Charge it before it runs out.",
         12,
         "iphone"},
        {"two",
         {device("U1", "iPhone", 12), pods(8)},
         "iPhone and AirPods Pro are low",
         "Charge them before they run out.",
         8,
         std::nullopt},
        {"three",
         {device("U1", "iPhone", 12), pods(8), device("W", "Watch", 15)},
         "iPhone, AirPods Pro, and Watch are low",
         "Charge them before they run out.",
         8,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SmartAlertEngine fresh;
        fresh.emit = engine.emit;
        fresh.emitSticky = [](const std::optional<StickyAlert>&) {};
        fresh.deviceThreshold = engine.deviceThreshold;
        fresh.settings = settings.get();
        cards.clear();
        QList<DeviceLevel> before;
        // Copied by value, so raising the level to 60 leaves the case untouched. That first list
        // puts every device above the warn level of 20, which makes the second list a crossing.
        for (DeviceLevel level : c.low) {
            level.percent = 60;
            before << level;
        }
        fresh.evaluateDevices(before);
        fresh.evaluateDevices(c.low);
        ASSERT_EQ(cards.size(), 1) << c.name;
        EXPECT_EQ(cards[0].kind, AlertKind::deviceLow) << c.name;
        EXPECT_EQ(cards[0].title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(cards[0].detail, c.detail) << c.name;
        EXPECT_EQ(cards[0].percent, c.percent) << c.name;
        EXPECT_EQ(cards[0].symbolOverride, c.symbol) << c.name;
        EXPECT_TRUE(cards[0].sticky) << c.name;
        EXPECT_FALSE(cards[0].charging) << c.name;
    }
}

// Re-arming needs more than five above the warn level: 24 % is too little, 26 % is enough, and 20
// % then warns because the level itself is included. Time on the charger re-arms at any percent.
TEST_F(EngineTest, ADeviceWarnsOncePerEpisodeAndReArmsOnChargeOrFiveAbove) {
    levels({{pods(40)}, {pods(19)}, {pods(18)}, {pods(24)}, {pods(19)}});
    EXPECT_EQ(cards.size(), 1) << "24 % is not above 20 + 5";
    levels({{pods(26)}, {pods(20)}});
    EXPECT_EQ(cards.size(), 2) << "26 % re-arms";
    levels({{pods(20, true)}, {pods(20)}});
    EXPECT_EQ(cards.size(), 3) << "charging re-arms";
}

// A device pill turns critical at 10 %, not at 11. This changes the colour but sends no second
// card. On the charger the title shrinks to the device's name.
TEST_F(EngineTest, TheDevicePillFollowsTheLevelTurnsRedAndGreen) {
    levels({{pods(40)}, {pods(19)}});
    EXPECT_EQ(lastPill(), SmartAlertEngine::devicePill(pods(19)));
    EXPECT_EQ(lastPill()->tone, Tone::low);
    levels({{pods(11)}});
    EXPECT_EQ(lastPill()->tone, Tone::low);
    levels({{pods(10)}});
    EXPECT_EQ(lastPill()->tone, Tone::critical);
    EXPECT_EQ(cards.size(), 1);
    levels({{pods(10, true)}});
    EXPECT_EQ(lastPill(), (StickyAlert{Tone::charging, 10, std::nullopt, "AirPods Pro", "",
                                       QString("airpods:P"), QString("airpods.pro")}));
}

TEST_F(EngineTest, WarnLevelsNeverAndHigher) {
    // Zero switches warnings off for a device, so the phone stays silent even at 1 %. The AirPods
    // warn at 45 % because their level is 50.
    warnLevels = {{"U1", 0}, {"airpods:P", 50}};
    levels({{device("U1", "iPhone", 60), pods(60)}, {device("U1", "iPhone", 1), pods(45)}});
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].title, "AirPods Pro at 45%");
    EXPECT_EQ(lastPill()->deviceID, "airpods:P");
}

TEST_F(EngineTest, TheMacPillHasPriorityOverDevicePills) {
    feed({battery(50)});
    levels({{device("U1", "iPhone", 60)}});
    feed({battery(18, 20)});
    // The phone still gets its card; only the pill stays with the computer.
    levels({{device("U1", "iPhone", 10)}});
    EXPECT_EQ(lastPill()->deviceID, std::nullopt);
    EXPECT_EQ(kinds(), (QList<AlertKind>{AlertKind::lowPredictive, AlertKind::deviceLow}));
    feed({power(18)});
    EXPECT_EQ(lastPill()->deviceID, "U1") << "the device takes the pill once the Mac is on power";
    EXPECT_EQ(pills[pills.size() - 2]->tone, Tone::charging) << "after the Mac's green pill";
}

TEST_F(EngineTest, TheLowestUndismissedDeviceGetsThePillTiesBySmallerID) {
    // Beta is listed first at the same 15 %, so picking A shows that the ID breaks the tie and not
    // the order of the list.
    levels({{device("B", "Beta", 60), device("A", "Alpha", 60)},
            {device("B", "Beta", 15), device("A", "Alpha", 15)}});
    EXPECT_EQ(lastPill()->deviceID, "A");
    levels({{device("B", "Beta", 12), device("A", "Alpha", 15)}});
    EXPECT_EQ(lastPill()->deviceID, "B");
}

TEST_F(EngineTest, ClosingADevicePillSilencesEveryLowDeviceUntilItsEpisodeEnds) {
    levels({{pods(40), device("U1", "iPhone", 40)}, {pods(18), device("U1", "iPhone", 15)}});
    // Closing applies to both low devices, not just the one shown, so the other can't take its
    // place.
    engine.stickyDismissed();
    const qsizetype sent = pills.size();
    levels({{pods(17), device("U1", "iPhone", 14)}});
    EXPECT_EQ(pills.size(), sent);
    // Charging ends the AirPods' episode, and 18 % off the charger opens a new one. The phone is
    // lower at 14 %, but its episode never ended, so it stays silent and the AirPods get the pill.
    levels({{pods(17, true), device("U1", "iPhone", 14)},
            {pods(30), device("U1", "iPhone", 14)},
            {pods(18), device("U1", "iPhone", 14)}});
    EXPECT_EQ(lastPill()->deviceID, "airpods:P") << "the next episode shows a pill again";
}

TEST_F(EngineTest, DeviceRulesOffEndEpisodesAndALowDeviceWarnsWhenTheyReturn) {
    levels({{pods(40)}, {pods(18)}});
    settings->setDeviceLow(false);
    engine.settingsChanged();
    EXPECT_TRUE(tookDown());
    levels({{pods(40)}, {pods(12)}});
    EXPECT_EQ(cards.size(), 1) << "no card while the rules are off";
    // The new phone is first seen while the rules are off. Levels are still recorded then, which
    // lets it warn as soon as they return, while the AirPods at 40 % don't.
    levels({{pods(40), device("N", "New iPhone", 10)}});
    settings->setDeviceLow(true);
    engine.settingsChanged();
    ASSERT_EQ(cards.size(), 2) << "a known device low when the rules come back warns at once";
    EXPECT_EQ(cards[1].title, "New iPhone at 10%");
}

// The warning itself stays; it just loses its sticky flag and its pill.
TEST_F(EngineTest, DeviceStickyOffGivesPlainCardsAndNoPill) {
    settings->setDeviceSticky(false);
    levels({{pods(40)}, {pods(18)}});
    ASSERT_EQ(cards.size(), 1);
    EXPECT_FALSE(cards[0].sticky);
    EXPECT_TRUE(pills.isEmpty());
}

TEST_F(EngineTest, AVanishedDeviceTakesItsPillAway) {
    // The empty last list says that no device is left, which ends the episode without any charging
    // state.
    levels({{pods(40)}, {pods(18)}, {}});
    EXPECT_TRUE(tookDown());
}

// --- Start ---

class EngineStartTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        watchSuite.removePersistentDomain();
        // Set before build(), so the monitor already holds a low reading when the engine starts.
        harness.next = battery(15, 30);
        harness.build();
    }
    void TearDown() override {
        watchSuite.removePersistentDomain();
        EngineTest::TearDown();
    }

    // Members of a derived class are destroyed before those of its base, so the monitor and the
    // watch are gone before the fixture's engine is.
    MonitorHarness harness;
    Defaults watchSuite = Defaults::suite("test.alertengine.watch");
    // Built from watchSuite, which must therefore be declared above it.
    DeviceWatch watch{watchSuite};
};

TEST_F(EngineStartTest, FollowsTheMonitorOnTheNextTurnAndSettingsATurnAfterTheChange) {
    // Emptied so that start() has to attach the settings itself.
    engine.settings.clear();
    engine.start(harness.monitor.get(), settings.get(), nullptr, nullptr, watch);
    EXPECT_TRUE(engine.isStarted());
    EXPECT_TRUE(pills.isEmpty()) << "nothing before the loop turns";
    processQueuedEvents();
    ASSERT_TRUE(lastPill()) << "the current reading, a low one, reopens the episode";
    EXPECT_EQ(lastPill()->percent, 15);

    // Two refreshes without a loop turn between them: each delivery must carry its own reading, or
    // 13 % would arrive twice and 14 % be lost.
    harness.next = battery(14, 25);
    harness.monitor->refresh("test");
    harness.next = battery(13, 20);
    harness.monitor->refresh("test");
    processQueuedEvents();
    ASSERT_GE(pills.size(), 3);
    EXPECT_EQ(pills[pills.size() - 2]->percent, 14) << "each reading as it was published";
    EXPECT_EQ(lastPill()->percent, 13);

    settings->setStickyLow(false);
    EXPECT_TRUE(lastPill()) << "a setting acts a turn later";
    processQueuedEvents();
    EXPECT_TRUE(tookDown());

    // Null arguments would wipe the settings pointer if the engine took them.
    engine.start(nullptr, nullptr, nullptr, nullptr, watch);
    EXPECT_EQ(engine.settings, settings.get()) << "a second start does nothing";
}

TEST_F(EngineStartTest, ANewWarnLevelAppliesAtOnce) {
    engine.settings.clear();
    // Points the engine at the watch's own levels instead of the fixture's table, so a change
    // there reaches the device rules.
    engine.deviceThreshold = [this](const QString& id) { return watch.threshold(id); };
    engine.start(harness.monitor.get(), settings.get(), nullptr, nullptr, watch);
    processQueuedEvents();
    // Takes the computer's pill out of the way, since the 15 % reading at start would otherwise
    // keep priority over the AirPods.
    settings->setStickyLow(false);
    processQueuedEvents();
    levels({{pods(40)}, {pods(18)}});
    ASSERT_EQ(lastPill()->deviceID, "airpods:P");

    // Checked without a loop turn, because a changed warn level acts inside this call, unlike the
    // settings above.
    watch.setThreshold(0, "airpods:P");
    EXPECT_TRUE(tookDown()) << "\"Never\" takes the pill down";
    EXPECT_EQ(watch.threshold("airpods:P"), 0);
}

TEST_F(EngineStartTest, DeliveriesQueuedForAGoneEngineAreDropped) {
    int calls = 0;
    {
        // Lives only in this block, so it is destroyed with its first reading and a settings
        // change still queued.
        SmartAlertEngine shortLived;
        shortLived.emitSticky = [&calls](const std::optional<StickyAlert>&) { ++calls; };
        shortLived.start(harness.monitor.get(), settings.get(), nullptr, nullptr, watch);
        settings->setStickyLow(false);
    }
    processQueuedEvents();
    // After the queue has run, a new reading and a new warn level follow, showing that the monitor
    // and the watch no longer reach the destroyed engine either.
    harness.next = battery(12);
    harness.monitor->refresh("test");
    processQueuedEvents();
    watch.setThreshold(0, "x");
    EXPECT_EQ(calls, 0);
}

}  // namespace
