#include "power/keep_awake.h"
#include "power/wide_awake.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

namespace SelfTest {

namespace {

constexpr const char* kWideAwakeSuite = "bwl.selftest.wideawake";

using Mode = WideAwake::Mode;
using Reason = WideAwake::EndReason;

// A duration choice counts as selected while the mode is on with exactly that many minutes.
bool isSelected(const KeepAwake& keepAwake, qint64 minutes) {
    return keepAwake.active() && keepAwake.selectedMinutes() == minutes;
}

QString describe(const std::optional<Date>& date) {
    return date ? date->iso8601() : QStringLiteral("nil");
}

void toggle(KeepAwake& keepAwake) {
    if (keepAwake.active())
        keepAwake.stop();
    else
        keepAwake.start(0);
}

}  // namespace

void testKeepAwake() {
    KeepAwake keepAwake;
    check("keepawake: starts off", !keepAwake.active() && !keepAwake.endsAt());

    keepAwake.start(0);
    check("keepawake: indefinite on",
          keepAwake.active() && !keepAwake.endsAt() && keepAwake.selectedMinutes() == 0,
          "ends=" + describe(keepAwake.endsAt()));
    check("keepawake: indefinite chip selected", isSelected(keepAwake, 0) && !isSelected(keepAwake, 60));

    keepAwake.start(60);
    check("keepawake: timed sets endsAt + selection",
          keepAwake.active() && keepAwake.endsAt() && keepAwake.selectedMinutes() == 60,
          "sel=" + QString::number(keepAwake.selectedMinutes()));

    keepAwake.stop();
    check("keepawake: stop clears all",
          !keepAwake.active() && !keepAwake.endsAt() && keepAwake.selectedMinutes() == 0);

    toggle(keepAwake);
    check("keepawake: toggle on", keepAwake.active());
    toggle(keepAwake);
    check("keepawake: toggle off", !keepAwake.active());
}

void testWideAwake() {
    Defaults suite = openFixedSuite(kWideAwakeSuite);

    // Step 2: the first controller on control A and the two battery boxes.
    const auto controlA = std::make_shared<MockSleepControl>(true, false);
    double temperatureBox = 30.0;
    qint64 percentBox = 80;
    QList<SmartAlert> reports;
    WideAwake first(
        suite, [controlA](Mode) { return controlA; },
        [&] { return std::optional<WideAwake::Reading>({temperatureBox, percentBox}); });
    first.emit = [&reports](const SmartAlert& card) { reports.append(card); };
    check("wideawake: defaults (auto/45/15)",
          first.mode() == Mode::automatic && first.thermalCutoffC() == 45 && first.batteryFloor() == 15,
          WideAwake::modeName(first.mode()) + "/" + QString::number(first.thermalCutoffC()) + "/" +
              QString::number(first.batteryFloor()));
    check("wideawake: starts off", !first.active() && !controlA->disabled());

    // Step 3.
    first.start(0);
    check("wideawake: start sets flag + active", first.active() && controlA->disabled());

    // Step 4: the safety tick, called directly, on a hot battery.
    temperatureBox = 46.0;
    const auto thermal = first.checkSafety();
    check("wideawake: thermal cutoff fires",
          thermal == Reason::thermal && !first.active() && !controlA->disabled());
    check("wideawake: session recorded w/ thermal reason",
          first.lastSession() && first.lastSession()->reason == Reason::thermal);
    check("wideawake: thermal fires a report alert",
          !reports.isEmpty() && reports.last().kind == AlertKind::wideAwake,
          QString::number(reports.size()) + " report(s)");

    // Step 5: a low battery.
    temperatureBox = 30.0;
    percentBox = 80;
    first.start(0);
    percentBox = 15;
    check("wideawake: battery floor fires", first.checkSafety() == Reason::battery && !first.active());

    // Step 6: the user's stop.
    percentBox = 80;
    first.start(0);
    first.stop(Reason::user);
    check("wideawake: manual stop clears flag",
          !first.active() && !controlA->disabled() && first.lastSession() &&
              first.lastSession()->reason == Reason::user);

    // Step 7: a leak that a control acting unattended can clear.
    controlA->setSleepDisabled(true);
    suite.setBoolean(WideAwake::kArmedKey, true);
    WideAwake::recoverArmedFlag(*controlA, suite);
    check("wideawake: leak recovery clears stuck flag",
          !controlA->disabled() && suite.boolean(WideAwake::kArmedKey) == false);

    // Step 8: a leak from an interactive session stays for the user's next toggle.
    MockSleepControl controlB(false, true);
    suite.setBoolean(WideAwake::kArmedKey, true);
    WideAwake::recoverArmedFlag(controlB, suite);
    check("wideawake: interactive leak left for next toggle",
          controlB.disabled() && suite.boolean(WideAwake::kArmedKey) == true);

    // Step 9: a second controller on control C finds the flag set and recovers it in the background.
    const auto controlC = std::make_shared<MockSleepControl>(false, false);
    WideAwake second(
        suite, [controlC](Mode) { return controlC; },
        [] { return std::optional<WideAwake::Reading>({30.0, 80}); });
    check("wideawake: interactive reports present-only safety", !second.control()->clearsUnattended());

    // Steps 10-11: the lid rule, with a counter for the display.
    int displaySleeps = 0;
    first.dimDisplay = [&displaySleeps] { ++displaySleeps; };
    first.handleLidChange(true);
    check("wideawake: lid close does nothing when off", displaySleeps == 0);
    first.start(0);
    first.handleLidChange(true);
    check("wideawake: lid close blanks display when active", displaySleeps == 1);

    // Step 12: nothing of the suite may be written after its removal.
    first.stop(Reason::user);
    second.waitForLaunchRecovery();
    suite.removePersistentDomain();
}

}  // namespace SelfTest
