// The Mac tab's rules on given values: status texts, thermometer, hero, live lines, the stay-awake
// card's texts and selection, the hold notice, the details and the sleep card, and the mug.
#include "battery/live_value.h"
#include "power/keep_awake.h"
#include "power/stay_awake_fakes.h"
#include "power/wide_awake_rig.h"
#include "tabs/battery_details_card.h"
#include "tabs/charge_hold_notice.h"
#include "tabs/keep_awake_card.h"
#include "tabs/mac_header_row.h"
#include "tabs/mac_hero_card.h"
#include "tabs/steaming_mug.h"
#include "tabs/system_facts_card.h"
#include "tabs/while_away_card.h"
#include "test_support.h"
#include "ui/palette.h"
#include "ui/system_colors.h"

#include <gtest/gtest.h>

namespace {

// Sets the percent and the two power flags and leaves the other fields at the defaults of
// BatterySnapshot. A test that needs a time, a temperature or a voltage sets it on the copy it
// gets back.
BatterySnapshot reading(qint64 percent, bool charging, bool plugged) {
    BatterySnapshot s;
    s.percent = percent;
    s.isCharging = charging;
    s.isPluggedIn = plugged;
    return s;
}

// Title and subtitle go through separate rules, so one reading can meet a different rule in each.
// The table therefore checks both texts for the same reading.
TEST(MacStatusTexts, TitleAndSubtitleByTheFirstRuleThatHolds) {
    ScopedLocale english(kEnglish);
    struct Case {
        const char* name;
        std::optional<BatterySnapshot> snapshot;
        QString title;
        QString subtitle;
    };
    // With no time to full set, the title falls back to "Calculating…". The next reading differs
    // just in its 75 minutes, which become 60 + 15, "1h 15m".
    BatterySnapshot chargingUnknown = reading(50, true, true);
    BatterySnapshot charging75 = reading(50, true, true);
    charging75.timeToFullMinutes = 75;
    BatterySnapshot held = reading(80, false, true);
    BatterySnapshot full = reading(100, false, true);
    full.isFullyCharged = true;
    // Copied from the full reading, so isFullyCharged and isCharging are both true. This shows the
    // order of the rules: the title tests full first, while the subtitle still speaks of the time
    // to full.
    BatterySnapshot fullStillCharging = full;
    fullStillCharging.isCharging = true;
    BatterySnapshot battery = reading(62, false, false);
    battery.timeToEmptyMinutes = 90;
    // Zero minutes counts as a time not known yet. The title says "Calculating…" and not "0m",
    // while the subtitle stays as it is at 90 minutes.
    BatterySnapshot batteryZero = reading(62, false, false);
    batteryZero.timeToEmptyMinutes = 0;
    const Case cases[] = {
        {"no reading", std::nullopt, "—", "Reading battery…"},
        {"charging, time unknown", chargingUnknown, "Calculating…", "Estimating time to full…"},
        {"charging 75 min", charging75, "1h 15m", "Until full"},
        {"plugged in, held", held, "On Power", "Plugged in"},
        {"full on the adapter", full, "Fully Charged", "Plugged in"},
        {"full, still charging", fullStillCharging, "Fully Charged", "Estimating time to full…"},
        {"on battery 90 min", battery, "1h 30m", "Remaining on battery"},
        {"on battery 0 min", batteryZero, "Calculating…", "Remaining on battery"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MacHeaderRow::statusTitle(c.snapshot), c.title) << c.name;
        EXPECT_EQ(MacHeaderRow::statusSubtitle(c.snapshot), c.subtitle) << c.name;
    }
    // Without a reading the percent is "0%", unlike the title, which shows a dash.
    EXPECT_EQ(MacHeaderRow::percentText(std::nullopt), "0%");
    EXPECT_EQ(MacHeaderRow::percentText(battery), "62%");
}

// Both bounds include their own value: 40.0 is amber, and a temperature equal to the threshold is
// red. If 40 had to be passed first, 38.0 at a threshold of 38 would come out green.
TEST(MacStatusTexts, ThermometerTestsTheThresholdBeforeForty) {
    struct Case {
        std::optional<double> temperatureC;
        double thresholdC;
        std::optional<ThermometerState> expected;
    };
    const ThermometerState red{Palette::alertRed, "thermometer.high"};
    const ThermometerState amber{Palette::warnAmber, "thermometer.medium"};
    const ThermometerState green{Palette::goodGreen, "thermometer.low"};
    const Case cases[] = {
        {45.0, 45, red},   {44.9, 45, amber},
        {40.0, 45, amber}, {39.9, 45, green},
        {38.0, 38, red},  // a threshold below 40 makes every temperature from it up red
        {37.9, 38, green}, {std::nullopt, 45, std::nullopt},
    };
    for (const Case& c : cases) {
        // Charge and power flags are the same for each row, so the temperature and the threshold
        // alone decide the result.
        BatterySnapshot s = reading(50, false, false);
        s.temperatureC = c.temperatureC;
        // The -1 merely labels a failure in the row without a temperature; the rule itself
        // receives the empty optional.
        EXPECT_EQ(MacHeaderRow::thermometerState(s, c.thresholdC), c.expected)
            << c.temperatureC.value_or(-1) << " at " << c.thresholdC;
    }
    // A missing snapshot ends the same way as a snapshot without a temperature: no thermometer
    // state, not a green one.
    EXPECT_EQ(MacHeaderRow::thermometerState(std::nullopt, 45), std::nullopt);
}

// The level colours have inclusive upper bounds: red up to 10%, amber from 11% to 20%, blue from
// 21%. They apply on battery; 15% on the adapter is blue and 5% while charging is green.
TEST(MacHero, ColoursSymbolAndSpokenStateByState) {
    using namespace Palette;
    const HeroColors blue{heroNormalStart, heroNormalEnd, heroNormalAccent};
    const HeroColors amber{heroLowStart, heroLowEnd, heroLowAccent};
    const HeroColors red{heroCriticalStart, heroCriticalEnd, heroCriticalAccent};
    const HeroColors green{heroChargingStart, heroChargingEnd, heroChargingAccent};
    struct Case {
        const char* name;
        std::optional<BatterySnapshot> snapshot;
        HeroColors colors;
        QString symbol;
        QString spoken;  // what a screen reader says of the card
    };
    // The battery symbol does not follow the level: the on-battery rows from 10% to 21% share
    // "battery.100". "battery.50" stands for a missing reading.
    const Case cases[] = {
        {"none", std::nullopt, blue, "battery.50", "Unknown"},
        {"battery 10", reading(10, false, false), red, "battery.100", "10%, On battery"},
        {"battery 11", reading(11, false, false), amber, "battery.100", "11%, On battery"},
        {"battery 20", reading(20, false, false), amber, "battery.100", "20%, On battery"},
        {"battery 21", reading(21, false, false), blue, "battery.100", "21%, On battery"},
        {"plugged 15", reading(15, false, true), blue, "powerplug.fill", "15%, Plugged in"},
        {"charging 5", reading(5, true, true), green, "bolt.fill", "5%, Charging"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MacHeroCard::heroColors(c.snapshot), c.colors) << c.name;
        EXPECT_EQ(MacHeroCard::heroSymbol(c.snapshot), c.symbol) << c.name;
        EXPECT_EQ(MacHeroCard::accessibleText(c.snapshot), c.spoken) << c.name;
    }
}

TEST(MacHero, FillNeverNegativeNorWiderThanTheCard) {
    struct Case {
        std::optional<qint64> percent;
        double width;
    };
    // The width is 368 times the level held between 0 and 1. So 62% gives 0.62 × 368 = 228.16,
    // 130% stops at the full 368, and -5% or no reading gives 0.
    const Case cases[] = {{0, 0}, {62, 228.16}, {100, 368}, {130, 368}, {-5, 0}, {std::nullopt, 0}};
    for (const Case& c : cases) {
        const std::optional<BatterySnapshot> s =
            c.percent ? std::optional<BatterySnapshot>(reading(*c.percent, false, false)) : std::nullopt;
        // The tolerance is needed because 0.62 has no exact binary form, so the product may miss
        // 228.16 in its last digits.
        EXPECT_NEAR(MacHeroCard::fillWidth(368, MacHeroCard::levelFraction(s)), c.width, 1e-9)
            << c.percent.value_or(-999);
    }
}

// The edge line's core stops at the letters' own outline grown by the gap, not at their box: it
// still runs where a letter's box leaves room (beside a short stroke, inside a wide counter).
TEST(MacHero, TheEdgeLinesCoreStopsAtTheLettersOutline) {
    // Coordinates follow Qt, with y growing downwards, so the foot of the letter lies at the
    // larger y values, 36 to 40.
    QPainterPath letters;
    // An "L": a stem from (10, 10) to (14, 40) and a foot out to x = 30 along the bottom.
    letters.addPolygon(QPolygonF({{10, 10}, {14, 10}, {14, 36}, {30, 36}, {30, 40}, {10, 40}, {10, 10}}));
    // An "O": a ring 4 thick around (60, 25).
    QPainterPath ring;
    // Under the path's default odd-even fill the inner ellipse cuts a hole in the outer one. The
    // stroke therefore covers radius 6 to 10, and the middle is not part of the letter.
    ring.addEllipse(QPointF(60, 25), 10, 10);
    ring.addEllipse(QPointF(60, 25), 6, 6);
    letters.addPath(ring);
    // The gap is 3, so the stem, which ends at x = 14, stops the line up to 17: x = 16 is stopped
    // and 18 is not. The foot's top at y = 36 reaches up to 33. Inside the ring the gap takes
    // radius 6 down to 3, so a point 4.5 from the centre is stopped and the centre itself is free.
    const HeroLetters stops({letters}, 3);
    const struct {
        const char* name;
        QPointF point;
        bool stopped;
    } cases[] = {
        {"in the stem", {12, 20}, true},
        {"2 beside the stem", {16, 20}, true},
        {"4 beside the stem", {18, 20}, false},
        {"in the L's box, far from both strokes", {25, 20}, false},
        {"2.5 above the foot", {20, 33.5}, true},
        {"4 above the foot", {20, 32}, false},
        {"2 above the stem", {12, 8}, true},
        {"4 above the stem", {12, 6}, false},
        {"in the ring", {60, 17}, true},
        {"inside the ring, near its stroke", {60, 20.5}, true},
        {"in the ring's middle, 6 from its stroke", {60, 25}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(stops.contains(c.point), c.stopped) << c.name;
}

// Without a live reading the watts are volts × amps: 12.61 × 1.0 shows as 12.6 W and 12.61 × 2.0 =
// 25.22 as 25.2 W. A live reading replaces both the power and the voltage. The title names the
// direction, so the watts appear without their sign.
TEST(MacHero, LiveLinesFallBackToTheSnapshot) {
    ScopedLocale english(kEnglish);
    BatterySnapshot battery = reading(62, false, false);
    battery.voltageV = 12.61;
    battery.amperageA = -1.0;
    BatterySnapshot adapter = reading(62, true, true);
    adapter.voltageV = 12.61;
    adapter.amperageA = 2.0;
    // This reading has neither voltage nor current, so the title gives no watts and the subtitle
    // leaves out the volts instead of showing zero.
    BatterySnapshot bare = reading(62, false, true);
    struct Case {
        const char* name;
        BatterySnapshot snapshot;
        std::optional<LiveReading> live;
        QString title;
        QString subtitle;
    };
    const Case cases[] = {
        {"no live: volts × amps", battery, std::nullopt, "Discharging with 12.6 W", "Battery · 12.61 V"},
        {"live reading", battery, LiveReading{-14.7, 12.4}, "Discharging with 14.7 W", "Battery · 12.40 V"},
        {"adapter, no live", adapter, std::nullopt, "Charging with 25.2 W",
         "Power adapter · Battery 12.61 V"},
        {"no voltage at all", bare, std::nullopt, "Not charging", "Power adapter"},
    };
    for (const Case& c : cases) {
        const BatterySnapshot applied = HeroLivePowerLines::applyLiveReading(c.snapshot, c.live);
        EXPECT_EQ(applied.statusText(), c.title) << c.name;
        EXPECT_EQ(HeroLivePowerLines::liveLine(applied), c.subtitle) << c.name;
    }
    // A snapshot's own live fields give way to the live value's absence.
    BatterySnapshot stale = battery;
    // Old live values on the snapshot itself. If applyLiveReading only filled in what it was
    // given, the 99 W would stay on show after the live reading had gone.
    stale.livePowerW = 99;
    stale.liveVoltageV = 9;
    const BatterySnapshot cleared = HeroLivePowerLines::applyLiveReading(stale, std::nullopt);
    EXPECT_EQ(cleared.livePowerW, std::nullopt);
    EXPECT_EQ(cleared.liveVoltageV, std::nullopt);

    // The lines keep using this live value through a pointer, so it is declared first and
    // destroyed after them.
    LiveValue live(&LiveValue::panelChanged);
    HeroLivePowerLines lines(&live);
    // Before a snapshot is set there is nothing to fall back on, and both lines show a dash.
    EXPECT_EQ(lines.title(), "—");
    EXPECT_EQ(lines.subtitle(), "—");
    lines.setSnapshot(battery);
    // The reading arrives after the snapshot, and no further call is made on the lines. Their
    // texts must pick up the new power and voltage from the live value by themselves.
    live.setReading(LiveReading{-9.0, 12.0});
    EXPECT_EQ(lines.title(), "Discharging with 9.0 W");
    EXPECT_EQ(lines.subtitle(), "Battery · 12.00 V");
}

TEST(KeepAwakeCardTexts, ChipsSubtitlesAndSafety) {
    ScopedLocale english(kEnglish);
    // Zero minutes means no end time and is the first chip in both modes. The timed chips differ:
    // lid-closed sessions offer up to 240 minutes, the screen up to 120.
    EXPECT_EQ(KeepAwakeCard::chipMinutes(AwakeMode::screen), (QList<qint64>{0, 30, 60, 120}));
    EXPECT_EQ(KeepAwakeCard::chipMinutes(AwakeMode::lidClosed), (QList<qint64>{0, 60, 120, 240}));
    // From 60 minutes on, the label gives whole hours and drops the rest, so 90 reads "1h". Below
    // that it gives minutes, so 59 reads "59m".
    const std::pair<qint64, QString> labels[] = {{0, "Until off"}, {30, "30m"}, {60, "1h"}, {90, "1h"},
                                                 {120, "2h"},      {240, "4h"}, {59, "59m"}};
    for (const auto& [minutes, label] : labels)
        EXPECT_EQ(KeepAwakeCard::chipLabel(minutes), label) << minutes;
    // A chip is selected when a session is running and its minutes match the chip's. Equal minutes
    // are not enough, as a stopped session may still hold its last choice.
    EXPECT_TRUE(KeepAwakeCard::chipSelected(60, true, 60));
    EXPECT_FALSE(KeepAwakeCard::chipSelected(60, false, 60));
    EXPECT_FALSE(KeepAwakeCard::chipSelected(60, true, 30));

    // The first flag stands for lid-closed and the second for the screen. If both are on,
    // lid-closed wins.
    EXPECT_EQ(KeepAwakeCard::currentAwakeMode(true, true), AwakeMode::lidClosed);
    EXPECT_EQ(KeepAwakeCard::currentAwakeMode(false, true), AwakeMode::screen);
    EXPECT_EQ(KeepAwakeCard::currentAwakeMode(false, false), std::nullopt);

    // The time format is passed in. A fixed text keeps the result independent of the time zone,
    // and the value of the end date does not matter here.
    const auto time = [](Date) { return QString("9:41 PM"); };
    const Date end{1000};
    struct Case {
        OptionalAwakeMode mode;
        std::optional<Date> endsAt;
        bool byBackup;
        QString text;
    };
    // A backup matters in lid-closed mode alone, where it comes before an end time. In screen mode
    // the same flag is ignored and the text depends on whether an end is set.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, "Keep the screen on, or run with the lid closed."},
        {AwakeMode::screen, end, false, "On until 9:41 PM."},
        {AwakeMode::screen, std::nullopt, true, "On until you turn it off."},
        {AwakeMode::lidClosed, end, true, "On until your backup finishes."},
        {AwakeMode::lidClosed, end, false, "On until 9:41 PM."},
        {AwakeMode::lidClosed, std::nullopt, false, "On until you turn it off."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepAwakeCard::subtitle(c.mode, c.endsAt, c.byBackup, time), c.text);

    // The temperature is given in Celsius and converted for display: 45 × 9 / 5 + 32 = 113. A
    // no-break space keeps the number and its unit on one line.
    EXPECT_EQ(KeepAwakeCard::temperatureText(45, false), "45.0\u00a0°C");
    EXPECT_EQ(KeepAwakeCard::temperatureText(45, true), "113.0\u00a0°F");
    // The flag chooses the promise made to the user. With true, auto-off also covers the time
    // away; with false, the text must say that it works when the user is present. The temperature
    // arrives ready formatted and is inserted as it is.
    EXPECT_EQ(KeepAwakeCard::safetyText(true, "113.0 °F", 15),
              "Auto-off if it hits 113.0 °F or 15% — even in your bag.");
    EXPECT_EQ(KeepAwakeCard::safetyText(false, "45.0 °C", 15),
              "Auto-off at 45.0 °C or 15% when you’re back (present-only).");
    EXPECT_EQ(KeepAwakeCard::presenceLine(true),
              "The safety net works even while you're away from your laptop.");
    EXPECT_EQ(KeepAwakeCard::presenceLine(false),
              "The safety net is present-only: auto-off runs when you're back at your laptop.");
    const AwakeAlert info = KeepAwakeCard::safetyNetAlert("45.0 °C", 15, false);
    EXPECT_TRUE(info.informative.contains("drops to 15%. The safety net is present-only"))
        << info.informative.toStdString();
    // The order of the buttons is part of the contract, because an alert's answer is a button
    // index. Index 1 here leads on to the setup.
    EXPECT_EQ(info.buttons, (QStringList{"Got it", "Change protection…"}));
    const AwakeAlert setup = KeepAwakeCard::setupAlert("113.0 °F", 20);
    EXPECT_TRUE(setup.informative.contains("reaches 113.0 °F (a real risk"))
        << setup.informative.toStdString();
    EXPECT_TRUE(setup.informative.contains("drops to 20%. You can change both thresholds in Settings.\n\n"));
    // Index 0 sets up automatic protection, 1 interactive protection, and 2 cancels. The scripted
    // answers in the selection tests rely on this order.
    EXPECT_EQ(setup.buttons, (QStringList{"Protect me automatically", "Ask me each time", "Cancel"}));
}

// Both controllers on fakes; each alert's answer is scripted and recorded.
class AwakeSelection : public ::testing::Test {
protected:
    // The rig and the display come before the controllers because the screen controller is built
    // from them. Members are destroyed in reverse order, so both controllers go before the fakes
    // they use.
    WideAwakeRig rig;
    FakeDisplayAwake display;
    std::unique_ptr<KeepAwake> keep = std::make_unique<KeepAwake>(display, rig.scheduler, rig.clock);
    // Empty until SetUp has run; the helpers below dereference it or pass it on, so they belong in
    // test bodies.
    std::unique_ptr<WideAwake> wide;
    // The messages of the alerts in the order they appeared. An empty list proves that the user
    // was not asked.
    QList<QString> shown;
    // Button indexes, used from the front, one for each alert. Set them before the call that
    // raises the alerts.
    QList<int> answers;

    void SetUp() override { wide = rig.make(); }

    // The returned function reads the fixture's lists when an alert comes up, not when it is made.
    // An alert with no scripted answer gets -1, which matches no button.
    AwakeAlertPresenter presenter() {
        return [this](const AwakeAlert& alert) {
            shown.append(alert.message);
            return answers.isEmpty() ? -1 : answers.takeFirst();
        };
    }
    // Goes through the card's own selection code, so the tests cover the switch between the two
    // controllers and not just each one alone. The fixture keeps ownership of both.
    void select(OptionalAwakeMode mode) {
        KeepAwakeCard::selectAwakeMode(mode, keep.get(), wide.get(), presenter());
    }
    // Worked out from the two controllers on each call, so it cannot differ from what is really
    // running.
    OptionalAwakeMode current() const {
        return KeepAwakeCard::currentAwakeMode(wide->active(), keep->active());
    }
};

TEST_F(AwakeSelection, ScreenDuringLidClosedEndsTheSessionAsTheUsers) {
    // Configuring first keeps the setup alert out of the way, which the check for no alerts at the
    // end depends on.
    ASSERT_TRUE(wide->configure(Mode::interactive));
    ASSERT_TRUE(wide->start(120));
    select(AwakeMode::screen);
    EXPECT_FALSE(wide->active());
    // Has to stop the test on failure, because the next line dereferences the session.
    ASSERT_TRUE(wide->lastSession());
    EXPECT_EQ(wide->lastSession()->reason, Reason::user);
    EXPECT_TRUE(keep->active());
    // The 120 minutes of the lid-closed session are not carried over; the screen session starts
    // without an end.
    EXPECT_EQ(keep->selectedMinutes(), 0);
    EXPECT_EQ(current(), AwakeMode::screen);
    EXPECT_TRUE(shown.isEmpty());
}

// The running screen session ends even though the setup is cancelled. Cancel does not bring back
// its remaining minutes, so nothing is left running.
TEST_F(AwakeSelection, LidClosedDuringScreenStopsItThenCancelLeavesBothOff) {
    keep->start(30);
    answers = {2};  // Cancel
    select(AwakeMode::lidClosed);
    EXPECT_EQ(shown, (QList<QString>{"Keep your laptop awake with the lid closed"}));
    EXPECT_FALSE(keep->active());
    EXPECT_FALSE(wide->active());
    EXPECT_EQ(current(), std::nullopt);
}

TEST_F(AwakeSelection, SetupChoicesConfigureAndStartUntimed) {
    answers = {1};  // Ask me each time
    select(AwakeMode::lidClosed);
    EXPECT_TRUE(wide->active());
    EXPECT_EQ(wide->mode(), Mode::interactive);
    EXPECT_EQ(wide->selectedMinutes(), 0);
    // Configured now: the next choice starts without asking.
    wide->stop(Reason::user);
    select(AwakeMode::lidClosed);
    // The one scripted answer is used up. A second setup alert would raise the count to 2 and get
    // -1, so a count of 1 shows that the configuration was kept.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(wide->active());
}

// Choosing the running mode again is neither ignored nor treated as off: it replaces a timed
// session with one that has no end. Both modes are checked, first with 60 minutes and then with
// 240.
TEST_F(AwakeSelection, TheSelectedSegmentAgainRestartsUntilOff) {
    KeepAwakeCard::startChip(AwakeMode::screen, 60, keep.get(), wide.get());
    ASSERT_EQ(keep->selectedMinutes(), 60);
    select(AwakeMode::screen);
    EXPECT_TRUE(keep->active());
    EXPECT_EQ(keep->selectedMinutes(), 0);

    ASSERT_TRUE(wide->configure(Mode::interactive));
    // This also moves from the running screen session to lid-closed, which is why the screen
    // controller must be off at the end.
    select(AwakeMode::lidClosed);
    KeepAwakeCard::startChip(AwakeMode::lidClosed, 240, keep.get(), wide.get());
    ASSERT_EQ(wide->selectedMinutes(), 240);
    select(AwakeMode::lidClosed);
    EXPECT_TRUE(wide->active());
    EXPECT_EQ(wide->selectedMinutes(), 0);
    EXPECT_FALSE(keep->active());
}

TEST_F(AwakeSelection, OffWithNothingRunningChangesNothing) {
    select(std::nullopt);
    EXPECT_EQ(current(), std::nullopt);
    EXPECT_EQ(display.systemHolds, 0);
    // Stopping an idle controller would show up here as a finished session, although none had
    // taken place.
    EXPECT_FALSE(wide->lastSession());
    // The counterpart: with an untimed screen session running, the same choice does end it.
    keep->start(0);
    select(std::nullopt);
    EXPECT_FALSE(keep->active());
}

TEST_F(AwakeSelection, TheSafetyNetAlertLeadsToTheSetup) {
    // Two alerts follow one another and take the answers in this order. Index 1 of the first opens
    // the setup, and index 0 of the second configures automatic mode and starts the session.
    answers = {1, 0};  // Change protection…, then Protect me automatically
    KeepAwakeCard::showSafetyNetInfo(wide.get(), presenter());
    EXPECT_EQ(shown, (QList<QString>{"Keep working with the lid closed",
                                     "Keep your laptop awake with the lid closed"}));
    EXPECT_TRUE(wide->active());
    EXPECT_EQ(wide->mode(), Mode::automatic);
}

// The base reading is plugged in, not charging, below 100% and close to 0 W. Most variants change
// one of these, so a failing row points to its condition. Exactly 20 seconds is enough; 19 is not.
TEST(ChargeHoldNotice, ShowsOnceHeldTwentySeconds) {
    const Date now{10000};
    BatterySnapshot held = reading(80, false, true);
    held.livePowerW = 0.3;
    BatterySnapshot flowing = held;
    flowing.livePowerW = 0.6;
    // The power is judged by its size, not its sign: 0.6 W in either direction counts as current
    // flowing and hides the notice, while 0.3 W does not.
    BatterySnapshot reverse = held;
    reverse.livePowerW = -0.6;
    // Built afresh and not copied from the held reading, so it has no live power. A missing value
    // does not hide the notice.
    BatterySnapshot noPower = reading(80, false, true);
    BatterySnapshot full = held;
    full.isFullyCharged = true;
    BatterySnapshot hundred = held;
    hundred.percent = 100;
    BatterySnapshot charging = held;
    charging.isCharging = true;
    struct Case {
        const char* name;
        std::optional<BatterySnapshot> snapshot;
        std::optional<Date> since;
        bool shows;
    };
    const Case cases[] = {
        {"19 s", held, now.addingSeconds(-19), false},
        {"20 s", held, now.addingSeconds(-20), true},
        {"+0.6 W", flowing, now.addingSeconds(-60), false},
        {"-0.6 W", reverse, now.addingSeconds(-60), false},
        {"no power", noPower, now.addingSeconds(-20), true},
        {"no plug-in time", held, std::nullopt, false},
        {"full", full, now.addingSeconds(-60), false},
        {"100 %", hundred, now.addingSeconds(-60), false},
        {"charging", charging, now.addingSeconds(-60), false},
        {"no reading", std::nullopt, now, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChargeHoldNotice::shows(c.snapshot, c.since, now), c.shows) << c.name;

    QList<SettingsLink> opened;
    ChargeHoldNotice notice(SettingsLink{"x-settings:battery", {}, {}});
    // Replaces the action that opens a link with one that records it, so the test opens no
    // settings page. The list is declared before the notice and outlives it.
    notice.open = [&](const SettingsLink& link) { opened.append(link); };
    notice.activateLink();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().url, "x-settings:battery");
}

// Health is the capacity left out of the design capacity: 800 of 1000 is 80% and still good, 790
// is 79% and asks for service. A capacity of 0 counts as unknown, not as 0%.
TEST(BatteryDetailsCard, HealthColoursTilesAndRows) {
    ScopedLocale english(kEnglish);
    struct Case {
        const char* name;
        std::optional<qint64> maxCapacity;  // of 1000 design; none: no reading
        DynamicColor health;
        DynamicColor condition;
        QString conditionText;
        QString healthTile;
    };
    const Case cases[] = {
        {"80", 800, Palette::goodGreen, Palette::goodGreen, "Normal", "80%"},
        {"79", 790, Palette::warnAmber, Palette::warnAmber, "Service Recommended", "79%"},
        {"unknown health", 0, SystemColors::secondaryLabel, SystemColors::secondaryLabel, "Unknown", "—"},
        {"none", std::nullopt, SystemColors::secondaryLabel, Palette::goodGreen, "—", "—"},
    };
    for (const Case& c : cases) {
        std::optional<BatterySnapshot> s;
        // The row without a capacity leaves the snapshot empty, which tests a missing reading and
        // not a reading with no capacity.
        if (c.maxCapacity) {
            s = reading(60, false, false);
            s->designCapacitymAh = 1000;
            // Both capacity fields get the same value, so the expected percentage holds whichever
            // of them the card divides by the design capacity.
            s->currentMaxCapacitymAh = *c.maxCapacity;
            s->nominalCapacitymAh = *c.maxCapacity;
        }
        EXPECT_EQ(BatteryDetailsCard::healthColor(BatteryDetailsCard::health(s)), c.health) << c.name;
        EXPECT_EQ(BatteryDetailsCard::conditionColor(s), c.condition) << c.name;
        EXPECT_EQ(BatteryDetailsCard::conditionText(s), c.conditionText) << c.name;
        EXPECT_EQ(BatteryDetailsCard::tiles(s).first().value, c.healthTile) << c.name;
    }

    using Row = BatteryDetailsCard::Row;
    // Without a reading the six rows stay, in the same order, with dashes as values. Low Power
    // Mode is the exception and reads "Off".
    EXPECT_EQ(BatteryDetailsCard::rows(std::nullopt), (QList<Row>{{"Current charge", "—"},
                                                                  {"Design capacity", "—"},
                                                                  {"Power adapter", "—"},
                                                                  {"Low Power Mode", "Off"},
                                                                  {"Battery gauge", "—"},
                                                                  {"Serial", "—"}}));
    BatterySnapshot s = reading(78, false, true);
    s.currentChargemAh = 4123;
    s.designCapacitymAh = 5000;
    s.isLowPowerMode = true;
    // Characters that look like markup must come through these rows unchanged, as the check on the
    // last row shows.
    s.serial = "F5D<b>";
    const QList<Row> rows = BatteryDetailsCard::rows(s);
    EXPECT_EQ(rows[0].value, "4123 mAh (78%)");
    EXPECT_EQ(rows[1].value, "5000 mAh");
    EXPECT_EQ(rows[2].value, "Connected");
    EXPECT_EQ(rows[3].value, "On");
    EXPECT_EQ(rows[5].value, "F5D<b>");
    s.isPluggedIn = false;
    // A charge of 0 means that it is not known. The percent is still 78, but the row shows a dash
    // and not "0 mAh (78%)".
    s.currentChargemAh = 0;
    EXPECT_EQ(BatteryDetailsCard::rows(s)[0].value, "—") << "no charge known, whatever the percent";
    EXPECT_EQ(BatteryDetailsCard::rows(s)[2].value, "Not connected");
    EXPECT_EQ(BatteryDetailsCard::tiles(std::nullopt)[1].value, "—");
    EXPECT_EQ(BatteryDetailsCard::tiles(std::nullopt)[2].value, "—");
    // A gauge whose cycle count could not be read and which has no design capacity.
    BatterySnapshot unreadable = reading(60, false, false);
    // Health needs the design capacity as well, so its tile shows a dash, while the full charge
    // can be shown from this value alone.
    unreadable.currentMaxCapacitymAh = 4500;
    // An empty count is not a count of zero, and the tile must show a dash for it.
    unreadable.cycleCount.reset();
    const QList<BatteryDetailsCard::Tile> tiles = BatteryDetailsCard::tiles(unreadable);
    EXPECT_EQ(tiles[0].value, "—") << "health";
    EXPECT_EQ(tiles[1].value, "—") << "cycles";
    EXPECT_EQ(tiles[2].value, "4500 mAh") << "full charge";
}

// Works back from the wake time: 7.5 hours puts the start of sleep 27,000 seconds earlier. The
// percents are those at sleep and at wake, and a gain is allowed.
SleepDrainDetective::Session sleepSession(Date wake, double hours, qint64 from, qint64 to) {
    SleepDrainDetective::Session session;
    session.wakeAt = wake;
    session.sleepAt = wake.addingSeconds(-hours * 3600);
    session.sleepPercent = from;
    session.wakePercent = to;
    return session;
}

TEST(WhileAwayCard, ShownForARecentUnpluggedDropOfFive) {
    const Date now{500000};
    const Date recent = now.addingSeconds(-3600);
    // A drop of 30 points an hour ago would be shown, so the plug flag alone hides the card.
    auto plugged = [&](bool atSleep) {
        SleepDrainDetective::Session s = sleepSession(recent, 8, 90, 60);
        (atSleep ? s.pluggedAtSleep : s.pluggedAtWake) = true;
        return s;
    };
    struct Case {
        const char* name;
        QList<SleepDrainDetective::Session> sessions;
        bool shows;
    };
    // A drop of 5 is enough, and the wake must be less than 12 hours ago: 12 × 3600 = 43,200
    // seconds is out, 43,199 is in. The first session in the list is the newest; if it does not
    // qualify, the later ones are not tried.
    const Case cases[] = {
        {"no sessions", {}, false},
        {"drop 4", {sleepSession(recent, 8, 80, 76)}, false},
        {"drop 5", {sleepSession(recent, 8, 80, 75)}, true},
        {"wake exactly 12 h ago", {sleepSession(now.addingSeconds(-43200), 8, 80, 60)}, false},
        {"wake just under 12 h ago", {sleepSession(now.addingSeconds(-43199), 8, 80, 60)}, true},
        {"plugged at sleep", {plugged(true)}, false},
        {"plugged at wake", {plugged(false)}, false},
        {"gained charge", {sleepSession(recent, 8, 60, 80)}, false},
        {"only the newest counts", {sleepSession(recent, 8, 80, 79), sleepSession(recent, 8, 90, 50)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WhileAwayCard::shownSession(c.sessions, now).has_value(), c.shows) << c.name;
}

TEST(WhileAwayCard, VerdictNamesTheFirstCause) {
    ScopedLocale english(kEnglish);
    const Date wake{500000};
    // A drop from 80 to 68 is 12 points, and 12 / 7.5 hours gives the 1.6%/h used in the verdicts
    // below.
    SleepDrainDetective::Session base = sleepSession(wake, 7.5, 80, 68);
    // The sign is the true minus, U+2212, and not a hyphen, so a plain "-12%" would not match.
    EXPECT_EQ(WhileAwayCard::dropText(base), QString::fromUtf8("\u2212") + "12%");
    EXPECT_EQ(WhileAwayCard::verdict(base), "Asleep 7h 30m · 1.6%/h");
    SleepDrainDetective::Session twoWakes = base;
    // Two dark wakes are not worth a mention; from three on the verdict adds them.
    twoWakes.darkWakes = 2;
    EXPECT_EQ(WhileAwayCard::verdict(twoWakes), "Asleep 7h 30m · 1.6%/h");
    SleepDrainDetective::Session threeWakes = base;
    threeWakes.darkWakes = 3;
    EXPECT_EQ(WhileAwayCard::verdict(threeWakes), "Asleep 7h 30m · 1.6%/h — woke itself 3 times.");
    SleepDrainDetective::Session ours = threeWakes;
    // A culprit comes before the dark wakes. The first one in the list is named, even though Music
    // has the far larger number.
    ours.culprits = {{SleepDrainDetective::kKeepAwakeName, 100, "a"}, {"Music", 5000, "b"}};
    EXPECT_EQ(WhileAwayCard::verdict(ours), "Asleep 7h 30m · 1.6%/h — Keep Awake was on the whole time.");
    SleepDrainDetective::Session other = base;
    // With the order turned round, Music is named. Its 20 appears as "1m", so a short time is not
    // rounded down to nothing.
    other.culprits = {{"Music", 20, "a"}, {SleepDrainDetective::kKeepAwakeName, 100, "b"}};
    EXPECT_EQ(WhileAwayCard::verdict(other), "Asleep 7h 30m · 1.6%/h — Music kept it awake 1m.");
    // Sleep and wake at the same moment leave no hours to divide by, so the rate is 0 instead of
    // infinite.
    SleepDrainDetective::Session instant = sleepSession(wake, 0, 80, 70);
    EXPECT_EQ(WhileAwayCard::ratePerHour(instant), 0);
    // Charge gained during sleep counts as no drop, 0 and not -10.
    EXPECT_EQ(WhileAwayCard::drop(sleepSession(wake, 1, 60, 70)), 0);
}

TEST(SteamingMug, TwentyByTwentyAndAWideFrame) {
    // With y growing downwards, the mug's centre lies at 12.2 and the steam's at 3.6. The mug
    // begins at 12.2 - 7.8 = 4.4 and the steam ends at 3.6 + 3 = 6.6, so the two overlap by 2.2.
    const SteamingMugLayout square = SteamingMug::layOut(QRectF(0, 0, 20, 20));
    EXPECT_NEAR(square.mug.width(), 15.6, 1e-9);
    EXPECT_NEAR(square.mug.height(), 15.6, 1e-9);
    EXPECT_NEAR(square.mug.center().y() - 10, 2.2, 1e-9);
    EXPECT_NEAR(square.mug.center().x(), 10, 1e-9);
    EXPECT_NEAR(square.steam.width(), 9.2, 1e-9);
    EXPECT_NEAR(square.steam.height(), 6, 1e-9);
    EXPECT_NEAR(10 - square.steam.center().y(), 6.4, 1e-9);
    EXPECT_NEAR(square.steamLineWidth, 1.5, 1e-9);

    const SteamingMugLayout wide = SteamingMug::layOut(QRectF(0, 0, 40, 20));
    EXPECT_NEAR(wide.mug.width(), 15.6, 1e-9) << "scales with the shorter side";
    EXPECT_NEAR(wide.mug.center().x(), 20, 1e-9) << "centred across";

    // Each strand rises from the bottom edge to the top edge.
    const QPainterPath steam = SteamingMug::steamPath(QRectF(0, 0, 10, 10));
    // Qt stores a cubic curve as three elements after the move to its start, so two strands make 2
    // × 4 = 8. Element 3 is the end of the first strand and element 4 the start of the second.
    ASSERT_EQ(steam.elementCount(), 8);
    EXPECT_EQ(steam.elementAt(0).x, 3);
    EXPECT_EQ(steam.elementAt(0).y, 10);
    EXPECT_EQ(steam.elementAt(3).y, 0);
    EXPECT_EQ(steam.elementAt(4).x, 7);
}

TEST(SystemFactsCard, RowsAndTheSystemLabel) {
    ScopedLocale english(kEnglish);
    // The label of the fifth row depends on the system's name: one that starts with "macOS" gets
    // that label, while the Linux name below gets "System". Unknown facts are passed in as dashes.
    const auto mac = SystemFactsCard::rows("Mac", "—", "—", "—", "macOS 14.5.0", "42m");
    EXPECT_EQ(mac[0], (SystemFactsCard::Row{"Model", "Mac"}));
    EXPECT_EQ(mac[4].label, "macOS");
    const auto distribution =
        SystemFactsCard::rows("ThinkPad", "Intel", "8-core", "16 GB", "Debian GNU/Linux 12", "3d 4h");
    EXPECT_EQ(distribution[4], (SystemFactsCard::Row{"System", "Debian GNU/Linux 12"}));
    EXPECT_EQ(distribution[5], (SystemFactsCard::Row{"Uptime", "3d 4h"}));
}

}  // namespace
