/*
 * Runs the Wide Awake session object against a rig that supplies the settings store, sleep
 * control, scheduler, clock, battery reading and alert cards, so a test can change one input and
 * watch the effects. A successful start disables sleep through the control, sets the armed flag in
 * the store and schedules a repeating safety check; a stop reverses these and leaves a session
 * record. The second group feeds the same object backup reports, where the order of calls matters
 * because it remembers whether a backup is running and whether the user stopped its session.
 * Tables that need a session object build a new rig for each row, so no stored flag or reading
 * reaches the next one.
 */
#include "power/wide_awake_rig.h"
#include "test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(WideAwake, FreshSettingsAreReadWithoutBeingWritten) {
    WideAwakeRig rig;
    const auto wideAwake = rig.make();
    // These are the built-in fallbacks. The boundary tests below rely on 45 and 15 without setting
    // them, so changing a default here also moves their limits.
    EXPECT_EQ(wideAwake->mode(), Mode::automatic);
    EXPECT_EQ(wideAwake->thermalCutoffC(), 45);
    EXPECT_EQ(wideAwake->batteryFloor(), 15);
    EXPECT_FALSE(wideAwake->duringBackup());
    EXPECT_FALSE(wideAwake->active());
    EXPECT_TRUE(wideAwake->needsSetup());
    // A getter that saved its fallback would freeze it in the store, and a later change of the
    // default would no longer reach users who never chose a value.
    for (const char* key : {WideAwake::kModeKey, WideAwake::kThermalKey, WideAwake::kFloorKey,
                            WideAwake::kDuringBackupKey, WideAwake::kConfiguredKey, WideAwake::kArmedKey})
        EXPECT_FALSE(rig.store.contains(key)) << key;
}

// The rows go from store to getter, with the store filled before the object is made. The last part
// goes the other way, from setter to store.
TEST(WideAwake, StoredSettingsAndTheirFallbacks) {
    const struct {
        const char* name;
        std::function<void(Defaults&)> store;
        Mode mode;
        qint64 cutoff;
        qint64 floor;
        bool duringBackup;
    } cases[] = {
        {"all set",
         [](Defaults& d) {
             d.setText(WideAwake::kModeKey, "interactive");
             d.setInteger(WideAwake::kThermalKey, 50);
             d.setInteger(WideAwake::kFloorKey, 20);
             d.setBoolean(WideAwake::kDuringBackupKey, true);
         },
         Mode::interactive, 50, 20, true},
        {"other kinds read as absent",
         [](Defaults& d) {
             // Mode names are matched with their case: the capital letter makes this an unknown
             // name, so the mode falls back to automatic.
             d.setText(WideAwake::kModeKey, "Interactive");
             // A real number is neither rounded nor truncated to an integer; 50.5 gives the
             // default 45, not 50.
             d.setReal(WideAwake::kThermalKey, 50.5);
             d.setText(WideAwake::kFloorKey, "20");
         },
         Mode::automatic, 45, 15, false},
        {"values used as stored", [](Defaults& d) { d.setInteger(WideAwake::kThermalKey, -3); }, Mode::automatic, -3,
         15, false},
    };
    // The last row shows that an integer is taken without a range check: a stored -3 comes back as
    // a cutoff of -3, not as 45.
    for (const auto& c : cases) {
        WideAwakeRig rig;
        c.store(rig.store);
        const auto wideAwake = rig.make();
        EXPECT_EQ(wideAwake->mode(), c.mode) << c.name;
        EXPECT_EQ(wideAwake->thermalCutoffC(), c.cutoff) << c.name;
        EXPECT_EQ(wideAwake->batteryFloor(), c.floor) << c.name;
        EXPECT_EQ(wideAwake->duringBackup(), c.duringBackup) << c.name;
    }

    WideAwakeRig rig;
    const auto wideAwake = rig.make();
    // Each setter writes through at once. The mode is saved under the same lower-case name that
    // the loader accepts in the first row above.
    wideAwake->setMode(Mode::interactive);
    wideAwake->setThermalCutoffC(41);
    wideAwake->setBatteryFloor(25);
    wideAwake->setDuringBackup(true);
    EXPECT_EQ(rig.store.text(WideAwake::kModeKey), "interactive");
    EXPECT_EQ(rig.store.integer(WideAwake::kThermalKey), 41);
    EXPECT_EQ(rig.store.integer(WideAwake::kFloorKey), 25);
    EXPECT_EQ(rig.store.boolean(WideAwake::kDuringBackupKey), true);
}

// A configured flag that is absent or false means setup is needed even when the probe succeeds.
// Once the flag is true, only automatic mode still depends on the probe: with a failing probe,
// automatic needs setup again and interactive does not.
TEST(WideAwake, NeedsSetupByModeAndProbe) {
    const struct {
        std::optional<bool> configured;
        Mode mode;
        bool probe;
        bool needsSetup;
    } cases[] = {
        {std::nullopt, Mode::automatic, true, true}, {std::nullopt, Mode::interactive, true, true},
        {false, Mode::interactive, true, true},      {true, Mode::automatic, true, false},
        {true, Mode::automatic, false, true},        {true, Mode::interactive, false, false},
        {true, Mode::interactive, true, false},
    };
    for (const auto& c : cases) {
        WideAwakeRig rig;
        // For nullopt the key is left out entirely, so an absent flag and a stored false are
        // tested as separate states.
        if (c.configured) rig.store.setBoolean(WideAwake::kConfiguredKey, *c.configured);
        rig.probe = c.probe;
        const auto wideAwake = rig.make();
        wideAwake->setMode(c.mode);
        EXPECT_EQ(wideAwake->needsSetup(), c.needsSetup)
            << "configured " << c.configured.value_or(false) << ", " << WideAwake::modeName(c.mode).toStdString()
            << ", probe " << c.probe;
    }
}

// The chosen mode is stored even when configure fails, but the configured flag is set only on
// success. A refused user therefore keeps the choice and is still asked for setup. Interactive
// mode succeeds while the probe still says no, because it does not depend on it.
TEST(WideAwake, ConfigureFailsOnlyForAutomaticModeThatTheSystemRefuses) {
    // The error is compared word for word, so the language must be fixed for the length of the
    // test.
    ScopedLocale english(kEnglish);
    WideAwakeRig rig;
    rig.probe = false;
    const auto wideAwake = rig.make();
    EXPECT_FALSE(wideAwake->configure(Mode::automatic));
    EXPECT_EQ(wideAwake->lastError(), QString("Wide Awake setup was declined."));
    EXPECT_FALSE(rig.store.contains(WideAwake::kConfiguredKey));
    EXPECT_EQ(rig.store.text(WideAwake::kModeKey), "automatic") << "the chosen mode stays stored";

    EXPECT_TRUE(wideAwake->configure(Mode::interactive));
    // A success also clears the error left by the refused attempt.
    EXPECT_EQ(wideAwake->lastError(), std::nullopt);
    EXPECT_EQ(rig.store.boolean(WideAwake::kConfiguredKey), true);
    EXPECT_FALSE(wideAwake->needsSetup());

    // The probe changes under an existing object, so this success shows that configure asks again
    // rather than remembering the refusal.
    rig.probe = true;
    EXPECT_TRUE(wideAwake->configure(Mode::automatic));
    EXPECT_EQ(wideAwake->mode(), Mode::automatic);
    EXPECT_FALSE(wideAwake->needsSetup());
}

TEST(WideAwake, StartDisablesSleepAndRecordsTheStart) {
    WideAwakeRig rig;
    const auto wideAwake = rig.make();
    // Zero and negative lengths both mean a session without an end, and -5 is reported back as 0.
    // The second pass starts while the first session is still running, so the single interval of
    // 30 also proves that a restart replaces the safety timer instead of adding another.
    for (const qint64 minutes : {0, -5}) {
        ASSERT_TRUE(wideAwake->start(minutes));
        EXPECT_TRUE(wideAwake->active());
        EXPECT_EQ(wideAwake->selectedMinutes(), 0);
        EXPECT_EQ(wideAwake->endsAt(), std::nullopt);
        EXPECT_TRUE(rig.control->disabled());
        EXPECT_EQ(rig.store.boolean(WideAwake::kArmedKey), true);
        EXPECT_EQ(rig.scheduler.repeatingIntervals(), std::vector<double>{30}) << "one safety timer";
    }
    ASSERT_TRUE(wideAwake->start(60));
    EXPECT_EQ(wideAwake->selectedMinutes(), 60);
    // 60 minutes are 3600 seconds from the rig's clock. Exact equality works because that clock
    // does not move between the two calls.
    EXPECT_EQ(wideAwake->endsAt(), rig.clock.now().addingSeconds(3600));
}

// The control's answer decides everything else. If the armed flag were left behind after a
// refusal, the next launch would try to recover from a session that never ran.
TEST(WideAwake, RefusedStartChangesNothingButTheError) {
    ScopedLocale english(kEnglish);
    WideAwakeRig rig;
    auto refusing = std::make_shared<RefusingControl>();
    const auto wideAwake = rig.make([refusing](Mode) { return refusing; });
    EXPECT_FALSE(wideAwake->start(30));
    EXPECT_FALSE(wideAwake->active());
    EXPECT_EQ(wideAwake->lastError(), QString::fromUtf8("Couldn’t enable Wide Awake — authorization was declined."));
    EXPECT_FALSE(rig.store.contains(WideAwake::kArmedKey));
    EXPECT_EQ(wideAwake->endsAt(), std::nullopt);
    EXPECT_TRUE(rig.scheduler.repeatingIntervals().empty());
}

TEST(WideAwake, SafetyBoundaries) {
    const struct {
        const char* name;
        std::optional<Reading> reading;
        std::optional<Reason> reason;
    } cases[] = {
        {"45.0 °C", Reading{45.0, 80}, Reason::thermal},
        {"44.9 °C", Reading{44.9, 80}, std::nullopt},
        {"15 %", Reading{30.0, 15}, Reason::battery},
        {"16 %", Reading{30.0, 16}, std::nullopt},
        {"both at once", Reading{50.0, 10}, Reason::thermal},
        {"no temperature, low", Reading{std::nullopt, 10}, Reason::battery},
        {"no temperature, fine", Reading{std::nullopt, 80}, std::nullopt},
        {"no reading", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        WideAwakeRig rig;
        const auto wideAwake = rig.make();
        // The session starts on the rig's ordinary reading and the row's reading is put in
        // afterwards, so the stop can only come from checkSafety.
        ASSERT_TRUE(wideAwake->start(0));
        rig.reading = c.reading;
        EXPECT_EQ(wideAwake->checkSafety(), c.reason) << c.name;
        EXPECT_EQ(wideAwake->active(), !c.reason) << c.name;
        if (c.reason) {
            // The assertion has to end the test here, because the next line dereferences the
            // optional.
            ASSERT_TRUE(wideAwake->lastSession()) << c.name;
            EXPECT_EQ(wideAwake->lastSession()->reason, *c.reason) << c.name;
            EXPECT_FALSE(rig.control->disabled()) << c.name;
        }
    }
    WideAwakeRig idle;
    EXPECT_EQ(idle.make()->checkSafety(), std::nullopt) << "nothing while idle";
}

TEST(WideAwake, TheSafetyTimerChecksEveryThirtySeconds) {
    WideAwakeRig rig;
    const auto wideAwake = rig.make();
    ASSERT_TRUE(wideAwake->start(0));
    rig.reading = Reading{44.0, 50};
    rig.scheduler.advance(29);
    // The hot reading arrives at second 29, one second before the first check is due. A period
    // longer than 30 seconds would leave the session active below, and a check that used an
    // earlier reading would not record 46.0 as the peak.
    rig.reading = Reading{46.0, 50};
    rig.scheduler.advance(1);
    EXPECT_FALSE(wideAwake->active());
    EXPECT_EQ(wideAwake->lastSession()->reason, Reason::thermal);
    EXPECT_EQ(wideAwake->lastSession()->peakTempC, 46.0);
    EXPECT_TRUE(rig.scheduler.repeatingIntervals().empty()) << "the stop ends the timer";
}

TEST(WideAwake, PeakTemperatureAndStartCharge) {
    WideAwakeRig rig;
    const auto wideAwake = rig.make();
    ASSERT_TRUE(wideAwake->start(0));
    wideAwake->stop(Reason::user);
    EXPECT_EQ(wideAwake->lastSession()->peakTempC, 30.0) << "the start reading is the first peak";

    ASSERT_TRUE(wideAwake->start(0));
    // The peak is a maximum, not the latest value: after 30.0 at the start, 40.0 raises it and
    // 35.0 leaves it. The reading without a temperature that follows also leaves it at 40.0, yet
    // its charge of 60 becomes the end percentage.
    for (const double celsius : {40.0, 35.0}) {
        rig.reading = Reading{celsius, 70};
        wideAwake->checkSafety();
    }
    rig.reading = Reading{std::nullopt, 60};
    wideAwake->checkSafety();
    wideAwake->stop(Reason::user);
    EXPECT_EQ(wideAwake->lastSession()->peakTempC, 40.0);
    EXPECT_EQ(wideAwake->lastSession()->startPercent, 80);
    EXPECT_EQ(wideAwake->lastSession()->endPercent, 60);

    rig.reading.reset();
    ASSERT_TRUE(wideAwake->start(0)) << "a missing reading does not prevent a start";
    rig.clock.advance(90);
    wideAwake->stop(Reason::user);
    // Without a reading at either end, both percentages are recorded as 0 and the peak stays
    // empty; the 40.0 of the session before must not carry over. The clock moved 90 seconds, so
    // the start is the present time minus 90.
    const WideAwake::Session expected{rig.clock.now().addingSeconds(-90), rig.clock.now(), 0, 0, std::nullopt,
                                      Reason::user};
    EXPECT_EQ(wideAwake->lastSession(), expected);
}

TEST(WideAwake, OffTimerIsReplacedByEveryStart) {
    WideAwakeRig rig;
    const auto wideAwake = rig.make();
    ASSERT_TRUE(wideAwake->start(60));
    rig.scheduler.advance(600);
    // The first session would have had 3000 seconds left (3600 - 600). The new start drops that
    // deadline and counts a full 1800 seconds from now.
    ASSERT_TRUE(wideAwake->start(30));
    EXPECT_EQ(wideAwake->endsAt(), rig.clock.now().addingSeconds(1800));
    // Stepping 1799 seconds and then 1 looks at both sides of the deadline: still active just
    // before it, stopped exactly on it.
    rig.scheduler.advance(1799);
    EXPECT_TRUE(wideAwake->active());
    rig.scheduler.advance(1);
    EXPECT_FALSE(wideAwake->active());
    EXPECT_EQ(wideAwake->lastSession()->reason, Reason::timer);
    EXPECT_EQ(wideAwake->lastSession()->startedAt, rig.clock.now().addingSeconds(-1800)) << "a restart restarts";
    EXPECT_EQ(wideAwake->endsAt(), std::nullopt);
    EXPECT_EQ(wideAwake->selectedMinutes(), 0);
    // One card after two starts: replacing a running session brings none, only the timer's stop
    // does. The assertion also guards the call to first().
    ASSERT_EQ(rig.cards.size(), 1);
    EXPECT_EQ(rig.cards.first().kind, AlertKind::wideAwake);

    // The ten-minute deadline would fall after 600 seconds. Running on to 3600 shows that the
    // untimed start cancelled it.
    ASSERT_TRUE(wideAwake->start(10));
    ASSERT_TRUE(wideAwake->start(0));
    EXPECT_EQ(wideAwake->endsAt(), std::nullopt);
    rig.scheduler.advance(3600);
    EXPECT_TRUE(wideAwake->active()) << "the earlier deadline no longer ends the session";
}

// The cleanup is the same for each reason; only the card differs. The timer, heat and a low charge
// bring one, while a stop by the user, a failure or a finished backup stays silent.
TEST(WideAwake, StopsAndTheirCards) {
    const struct {
        Reason reason;
        bool card;
    } cases[] = {{Reason::user, false},   {Reason::timer, true},   {Reason::thermal, true},
                 {Reason::battery, true}, {Reason::failed, false}, {Reason::backupDone, false}};
    for (const auto& c : cases) {
        WideAwakeRig rig;
        const auto wideAwake = rig.make();
        // A timed start gives the stop a deadline to clear; with an untimed one the endsAt check
        // below would prove nothing.
        ASSERT_TRUE(wideAwake->start(45));
        wideAwake->stop(c.reason);
        const QString name = WideAwake::reasonName(c.reason);
        EXPECT_FALSE(wideAwake->active()) << name.toStdString();
        EXPECT_FALSE(rig.control->disabled()) << name.toStdString();
        EXPECT_EQ(rig.store.boolean(WideAwake::kArmedKey), false) << name.toStdString();
        EXPECT_EQ(wideAwake->lastSession()->reason, c.reason) << name.toStdString();
        EXPECT_EQ(rig.cards.size(), c.card ? 1 : 0) << name.toStdString();
        EXPECT_EQ(wideAwake->endsAt(), std::nullopt);
        EXPECT_TRUE(rig.scheduler.repeatingIntervals().empty());
    }
}

TEST(WideAwake, StopWithoutSessionActsOnlyOnALeakedFlag) {
    WideAwakeRig rig;
    const auto wideAwake = rig.make();
    // Sleep is disabled directly on the control, with no session and no armed flag. The flag is
    // the only sign that Wide Awake itself did this, so without it stop must leave the state
    // alone: something else may have wanted it.
    rig.control->setSleepDisabled(true);
    wideAwake->stop(Reason::user);
    EXPECT_TRUE(rig.control->disabled()) << "neither active nor armed: nothing at all";

    rig.store.setBoolean(WideAwake::kArmedKey, true);
    wideAwake->stop(Reason::user);
    EXPECT_FALSE(rig.control->disabled()) << "armed only: sleep back on";
    EXPECT_EQ(rig.store.boolean(WideAwake::kArmedKey), false);
    EXPECT_EQ(wideAwake->lastSession(), std::nullopt) << "and no session recorded";
    EXPECT_TRUE(rig.cards.isEmpty());
}

TEST(WideAwake, ModeChangedMidSessionAppliesFromTheNextSession) {
    WideAwakeRig rig;
    // The arguments are whether the control may clear sleep unattended, then whether sleep starts
    // out disabled.
    const auto automatic = std::make_shared<MockSleepControl>(true, false);
    const auto interactive = std::make_shared<MockSleepControl>(false, false);
    const auto wideAwake =
        rig.make([&](Mode mode) { return mode == Mode::interactive ? interactive : automatic; });
    ASSERT_TRUE(wideAwake->start(0));
    // The mode setting changes at once, but the control is exchanged only after the session ends.
    // An immediate exchange would send the stop to the interactive control and leave sleep
    // disabled on the automatic one.
    wideAwake->setMode(Mode::interactive);
    EXPECT_EQ(wideAwake->control(), automatic) << "a running session keeps its control";
    wideAwake->stop(Reason::user);
    EXPECT_FALSE(automatic->disabled()) << "it is stopped through the control it started with";
    EXPECT_EQ(wideAwake->control(), interactive);
    EXPECT_FALSE(wideAwake->control()->clearsUnattended());
}

TEST(WideAwake, QuitSwitchesSleepBackOnOnlyDuringASession) {
    WideAwakeRig rig;
    const auto wideAwake = rig.make();
    // Flag and control are set after make(), because an object made with the flag already armed
    // begins a launch recovery that would clear both.
    rig.store.setBoolean(WideAwake::kArmedKey, true);
    rig.control->setSleepDisabled(true);
    wideAwake->applicationWillTerminate();
    EXPECT_TRUE(rig.control->disabled()) << "idle: nothing happens";
    EXPECT_EQ(rig.store.boolean(WideAwake::kArmedKey), true);

    ASSERT_TRUE(wideAwake->start(0));
    wideAwake->applicationWillTerminate();
    EXPECT_FALSE(rig.control->disabled());
    EXPECT_EQ(rig.store.boolean(WideAwake::kArmedKey), false);
    // Quitting is not an ordinary stop: sleep and the flag are restored, but no session is
    // recorded and no card is shown.
    EXPECT_EQ(wideAwake->lastSession(), std::nullopt);
    EXPECT_TRUE(rig.cards.isEmpty());
}

// The argument is true for a closed lid. Only closing it during a session puts the display to
// sleep; the session itself goes on.
TEST(WideAwake, LidRule) {
    WideAwakeRig rig;
    const auto wideAwake = rig.make();
    wideAwake->handleLidChange(true);
    EXPECT_EQ(rig.displaySleeps, 0) << "closed while idle";
    ASSERT_TRUE(wideAwake->start(0));
    wideAwake->handleLidChange(false);
    EXPECT_EQ(rig.displaySleeps, 0) << "opened while active";
    wideAwake->handleLidChange(true);
    EXPECT_EQ(rig.displaySleeps, 1) << "closed while active";
}

// If sleep is already enabled, the flag is merely stale and is cleared, even with a control that
// cannot act unattended. If sleep is disabled, only a control with clearsUnattended may switch it
// back on; otherwise flag and state both stay, so the leak remains on record.
TEST(WideAwake, RecoveryOfALeakedFlag) {
    const struct {
        const char* name;
        bool clearsUnattended;
        bool disabled;
        bool flagCleared;
        bool disabledAfter;
    } cases[] = {
        {"sleep already enabled", false, false, true, false},
        {"unattended control switches it on", true, true, true, false},
        {"interactive control leaves both", false, true, false, true},
    };
    for (const auto& c : cases) {
        WideAwakeRig rig;
        MockSleepControl control(c.clearsUnattended, c.disabled);
        rig.store.setBoolean(WideAwake::kArmedKey, true);
        WideAwake::recoverArmedFlag(control, rig.store);
        EXPECT_EQ(rig.store.boolean(WideAwake::kArmedKey), !c.flagCleared) << c.name;
        EXPECT_EQ(control.disabled(), c.disabledAfter) << c.name;
    }

    // A control that cannot switch sleep back on keeps the flag for the next launch.
    class StuckControl final : public SleepControl {
    public:
        bool clearsUnattended() const override { return true; }
        // It returns its argument, so the request to enable sleep gets false back, while
        // readSleepDisabled goes on reporting true. Neither answer allows the flag to be cleared.
        bool setSleepDisabled(bool disabled) override { return disabled; }
        bool readSleepDisabled() override { return true; }
    } stuck;
    WideAwakeRig rig;
    rig.store.setBoolean(WideAwake::kArmedKey, true);
    WideAwake::recoverArmedFlag(stuck, rig.store);
    EXPECT_EQ(rig.store.boolean(WideAwake::kArmedKey), true);
}

TEST(WideAwake, LaunchRecoveryWritesOnTheMainThreadUnlessASessionStarted) {
    WideAwakeRig rig;
    rig.store.setBoolean(WideAwake::kArmedKey, true);
    rig.control->setSleepDisabled(true);
    // The flag and the disabled state must exist before make(), since making the object is what
    // begins the recovery.
    const auto recovered = rig.make();
    // Without this wait the checks below could run before the recovery's result has been applied.
    recovered->waitForLaunchRecovery();
    EXPECT_EQ(rig.store.boolean(WideAwake::kArmedKey), false);
    EXPECT_FALSE(rig.control->disabled());
    EXPECT_FALSE(recovered->active()) << "the recovery does not touch the published state";

    // A session started before the verdict arrives keeps its flag; the recovery has finished by the
    // time the session takes the lock, so it never switches the new session's sleep back on.
    WideAwakeRig raced;
    raced.store.setBoolean(WideAwake::kArmedKey, true);
    const auto started = raced.make();
    ASSERT_TRUE(started->start(0));
    // This delivers the pending verdict, which must now be ignored. Without it the flag check
    // would pass simply because nothing had yet tried to clear the flag.
    QCoreApplication::processEvents();
    EXPECT_EQ(raced.store.boolean(WideAwake::kArmedKey), true);
    EXPECT_TRUE(raced.control->disabled());
}

TEST(WideAwake, EndReports) {
    ScopedLocale english(kEnglish);
    const Date start{800000000};
    // Only the difference between start and end reaches the text, so the rows give a length in
    // seconds and the fixed start date has no effect.
    const auto session = [start](double seconds, qint64 from, qint64 to, std::optional<double> peak, Reason reason) {
        return WideAwake::Session{start, start.addingSeconds(seconds), from, to, peak, reason};
    };
    const struct {
        const char* name;
        WideAwake::Session session;
        bool fahrenheit;
        const char* title;
        const char* detail;
    } cases[] = {
        {"timer, an hour", session(3600, 80, 68, 31.0, Reason::timer), false, "Wide Awake done",
         "Awake 1h with the lid closed · used 12%."},
        {"thermal", session(95 * 60, 80, 71, 46.3, Reason::thermal), false, "Got too warm",
         "Your battery reached 46.3\u00a0°C, so your laptop was allowed to sleep. Awake 1h 35m, used 9%."},
        {"thermal in Fahrenheit", session(95 * 60, 80, 71, 46.3, Reason::thermal), true, "Got too warm",
         "Your battery reached 115.3\u00a0°F, so your laptop was allowed to sleep. Awake 1h 35m, used 9%."},
        {"thermal, no peak", session(95 * 60, 80, 71, std::nullopt, Reason::thermal), false, "Got too warm",
         "It got too warm, so your laptop was allowed to sleep. Awake 1h 35m, used 9%."},
        {"battery after 40 s", session(40, 17, 15, 30.0, Reason::battery), false, "Battery got low",
         "Down to 15%, so your laptop can sleep now. Awake 1m."},
        {"charge gained, minutes truncated", session(119, 50, 55, 30.0, Reason::timer), false,
         "Wide Awake done", "Awake 1m with the lid closed · used 0%."},
    };
    // Some expected texts worked out: 95 * 60 seconds give 1h 35m, and 80 to 71 gives 9 % used.
    // 46.3 °C is 46.3 * 1.8 + 32 = 115.34, shown as 115.3 °F. Minutes are truncated, so 119
    // seconds give 1m, but 40 seconds also give 1m rather than 0m. A charge that rose from 50 to
    // 55 counts as 0 % used, not as a negative amount.
    for (const auto& c : cases) {
        const SmartAlert card = WideAwake::report(c.session, c.fahrenheit);
        EXPECT_EQ(card.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(card.detail, QString::fromUtf8(c.detail)) << c.name;
        EXPECT_EQ(card.kind, AlertKind::wideAwake) << c.name;
        EXPECT_EQ(card.percent, c.session.endPercent) << c.name;
        EXPECT_FALSE(card.charging || card.sticky || card.symbolOverride) << c.name;
    }
    // Two reports of the same session still get different ids, so a card cannot be matched to its
    // session by id.
    EXPECT_NE(WideAwake::report(cases[0].session).id, WideAwake::report(cases[0].session).id);
}

TEST(WideAwake, SessionKeyedForm) {
    const WideAwake::Session session{Date{100}, Date{700}, 80, 71, 46.3, Reason::backupDone};
    const QJsonObject json = session.json();
    EXPECT_EQ(json.value("reason").toString(), "backupDone");
    EXPECT_EQ(WideAwake::Session::fromJson(json), session);

    // A missing peak is written by leaving the key out, and reading accepts that absence, so the
    // round trip keeps the empty optional.
    WideAwake::Session noPeak = session;
    noPeak.peakTempC.reset();
    EXPECT_FALSE(noPeak.json().contains("peakTempC"));
    EXPECT_EQ(WideAwake::Session::fromJson(noPeak.json()), noPeak);

    // Each of these copies spoils one field of a valid object, so a rejection has one cause. 71.5
    // is not truncated to 71, and a peak of the wrong kind is refused although a missing one is
    // allowed. The empty object fails for lack of the required fields.
    QJsonObject unknownReason = json;
    unknownReason.insert("reason", "nap");
    QJsonObject fractionalPercent = json;
    fractionalPercent.insert("endPercent", 71.5);
    QJsonObject textPeak = json;
    textPeak.insert("peakTempC", "hot");
    for (const QJsonObject& bad : {unknownReason, fractionalPercent, textPeak, QJsonObject()})
        EXPECT_EQ(WideAwake::Session::fromJson(bad), std::nullopt);
}

// --- Sessions that follow a backup ---

using Outcome = WideAwake::BackupOutcome;

// Starting takes the setting, eligibility, a battery reading, a charge above the floor, a
// temperature below the cutoff, no user stop during this backup and no session already running.
// Each blocked row closes one of these and leaves the others open.
TEST(WideAwakeBackup, ARunningBackupStartsAnUntimedSessionOnlyThroughEveryGate) {
    const struct {
        const char* name;
        std::function<void(WideAwakeRig&, WideAwake&)> arrange;
        bool eligible;
        Outcome outcome;
    } cases[] = {
        {"every gate open", [](WideAwakeRig&, WideAwake&) {}, true, Outcome::startAttempted},
        {"no temperature counts as 0 °C",
         [](WideAwakeRig& rig, WideAwake&) {
             rig.reading = Reading{{}, 80};
         },
         true, Outcome::startAttempted},
        {"following backups off", [](WideAwakeRig&, WideAwake& w) { w.setDuringBackup(false); }, true,
         Outcome::nothing},
        {"not eligible", [](WideAwakeRig&, WideAwake&) {}, false, Outcome::nothing},
        {"no battery reading", [](WideAwakeRig& rig, WideAwake&) { rig.reading.reset(); }, true,
         Outcome::nothing},
        {"charge at the floor",
         [](WideAwakeRig& rig, WideAwake&) {
             rig.reading = Reading{30.0, 15};
         },
         true, Outcome::nothing},
        {"temperature at the cutoff",
         [](WideAwakeRig& rig, WideAwake&) {
             rig.reading = Reading{45.0, 80};
         },
         true, Outcome::nothing},
        {"the user stopped a session during this backup",
         [](WideAwakeRig&, WideAwake& w) {
             // The backup is first reported and its session stopped by the user, so the call under
             // test is a second report of the same backup. The reading is still fine; only the
             // remembered stop can block it.
             w.backupStateChanged(true, true);
             w.stop(Reason::user);
         },
         true, Outcome::nothing},
    };
    for (const auto& c : cases) {
        WideAwakeRig rig;
        const auto wideAwake = rig.make();
        wideAwake->setDuringBackup(true);
        // This runs after the setting is switched on, so that a row can switch it off again.
        c.arrange(rig, *wideAwake);
        const bool starts = c.outcome == Outcome::startAttempted;
        EXPECT_EQ(wideAwake->backupStateChanged(true, c.eligible), c.outcome) << c.name;
        EXPECT_EQ(wideAwake->active(), starts) << c.name;
        EXPECT_EQ(wideAwake->startedByBackup(), starts) << c.name;
        // The backup is remembered as running even when a gate refuses the session.
        EXPECT_TRUE(wideAwake->backupRunning()) << c.name;
        if (starts) {
            EXPECT_EQ(wideAwake->endsAt(), std::nullopt) << c.name;
        }
    }

    WideAwakeRig rig;
    const auto userStarted = rig.make();
    userStarted->setDuringBackup(true);
    // The backup does not take over a session that is already running. Since startedByBackup stays
    // false, the end of the backup will not stop it either.
    ASSERT_TRUE(userStarted->start(60));
    EXPECT_EQ(userStarted->backupStateChanged(true, true), Outcome::nothing) << "a session already runs";
    EXPECT_FALSE(userStarted->startedByBackup());
    EXPECT_EQ(userStarted->selectedMinutes(), 60) << "and keeps its duration";
}

// startAttempted says that a start was tried, not that it worked; a caller has to look at active()
// or lastError(). After a failure the session is not marked as the backup's.
TEST(WideAwakeBackup, AFailedStartIsStillAnAttempt) {
    WideAwakeRig rig;
    const auto refusing = std::make_shared<RefusingControl>();
    const auto wideAwake = rig.make([refusing](Mode) { return refusing; });
    wideAwake->setDuringBackup(true);
    EXPECT_EQ(wideAwake->backupStateChanged(true, true), Outcome::startAttempted);
    EXPECT_FALSE(wideAwake->active());
    EXPECT_FALSE(wideAwake->startedByBackup());
    EXPECT_TRUE(wideAwake->lastError());
}

TEST(WideAwakeBackup, TheBackupsEndEndsOnlyTheSessionItStarted) {
    WideAwakeRig rig;
    const auto wideAwake = rig.make();
    wideAwake->setDuringBackup(true);
    ASSERT_EQ(wideAwake->backupStateChanged(true, true), Outcome::startAttempted);
    // Repeated reports of a running backup are harmless: the session is neither restarted nor
    // ended.
    EXPECT_EQ(wideAwake->backupStateChanged(true, true), Outcome::nothing) << "still running";
    EXPECT_EQ(wideAwake->backupStateChanged(false, true), Outcome::ended);
    EXPECT_FALSE(wideAwake->active());
    EXPECT_FALSE(rig.control->disabled());
    EXPECT_EQ(wideAwake->lastSession()->reason, Reason::backupDone);
    EXPECT_FALSE(wideAwake->startedByBackup());
    EXPECT_TRUE(rig.cards.isEmpty()) << "a backup's end brings no report";

    // The same object now runs a user's session, which shows that the mark left by the first
    // backup session is gone. The next backup starts and ends without touching it.
    ASSERT_TRUE(wideAwake->start(0));
    EXPECT_EQ(wideAwake->backupStateChanged(true, true), Outcome::nothing);
    EXPECT_EQ(wideAwake->backupStateChanged(false, true), Outcome::nothing);
    EXPECT_TRUE(wideAwake->active()) << "the user's session survives the backup";

    wideAwake->stop(Reason::user);
    wideAwake->setDuringBackup(false);
    EXPECT_EQ(wideAwake->backupStateChanged(false, true), Outcome::nothing) << "nothing to end";
}

TEST(WideAwakeBackup, AUserStopHoldsUntilTheBackupIsSeenStopped) {
    WideAwakeRig rig;
    const auto wideAwake = rig.make();
    wideAwake->setDuringBackup(true);
    ASSERT_EQ(wideAwake->backupStateChanged(true, true), Outcome::startAttempted);
    // A user stop while a backup runs sets a hold. Without it the next report of the same backup
    // would find the other gates open and start the session the user had just ended.
    wideAwake->stop(Reason::user);
    EXPECT_TRUE(wideAwake->userStoppedThisBackup());
    EXPECT_FALSE(wideAwake->startedByBackup());
    EXPECT_EQ(wideAwake->backupStateChanged(true, true), Outcome::nothing);
    EXPECT_FALSE(wideAwake->active());

    // Only a report that the backup has stopped lifts the hold, even though it has no session to
    // end and so returns nothing.
    EXPECT_EQ(wideAwake->backupStateChanged(false, true), Outcome::nothing);
    EXPECT_FALSE(wideAwake->userStoppedThisBackup());
    EXPECT_EQ(wideAwake->backupStateChanged(true, true), Outcome::startAttempted) << "the next backup";
    EXPECT_TRUE(wideAwake->active());
}

TEST(WideAwakeBackup, ASessionTheSafetyNetEndedStartsAgainOnceSafe) {
    WideAwakeRig rig;
    const auto wideAwake = rig.make();
    wideAwake->setDuringBackup(true);
    ASSERT_EQ(wideAwake->backupStateChanged(true, true), Outcome::startAttempted);
    // A thermal stop sets no hold, unlike a user stop, so only the reading stands in the way. At
    // 46.0 the next report is still blocked by the cutoff of 45; at 40.0 the report after it
    // starts a new session.
    rig.reading = Reading{46.0, 80};
    ASSERT_EQ(wideAwake->checkSafety(), Reason::thermal);
    EXPECT_FALSE(wideAwake->startedByBackup());
    EXPECT_EQ(wideAwake->backupStateChanged(true, true), Outcome::nothing) << "still too warm";
    rig.reading = Reading{40.0, 80};
    EXPECT_EQ(wideAwake->backupStateChanged(true, true), Outcome::startAttempted);
    EXPECT_TRUE(wideAwake->startedByBackup());
}

// This gate is stricter than the safety check on a running session: there a missing reading stops
// nothing, here it blocks the start. A missing temperature alone blocks neither. Both limits
// belong to the blocked side.
TEST(WideAwakeBackup, StartGateOnOneReading) {
    const struct {
        const char* name;
        std::optional<Reading> reading;
        bool blocked;
    } cases[] = {
        {"no reading", std::nullopt, true},          {"at the floor", Reading{30.0, 15}, true},
        {"below the floor", Reading{30.0, 3}, true}, {"just above the floor", Reading{30.0, 16}, false},
        {"at the cutoff", Reading{45.0, 80}, true},  {"just below the cutoff", Reading{44.9, 80}, false},
        {"no temperature", Reading{{}, 80}, false},
    };
    // The floor comes before the cutoff, and both are passed as plain integers, so swapped
    // arguments would still compile. The 16 % row would catch it, since 16 lies below 45.
    for (const auto& c : cases)
        EXPECT_EQ(WideAwake::backupStartBlocked(c.reading, 15, 45), c.blocked) << c.name;
}

}  // namespace
