/*
 * Checks when a plugged-in battery counts as held at its charge limit and which settings page the
 * hint opens. One made-up reading that qualifies is the baseline; each counterexample copies it
 * and changes just the fields that should disqualify it. The link is compared with what the
 * running platform and desktop call for.
 */
#include "battery/battery_snapshot.h"
#include "platform/platform.h"
#include "platform/settings_link.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

namespace SelfTest {

namespace {

BatterySnapshot holdReading() {
    BatterySnapshot reading;
    reading.timestamp = Date::now();
    reading.percent = 80;
    reading.isCharging = false;
    reading.isPluggedIn = true;
    reading.isFullyCharged = false;
    reading.voltageV = 12.0;
    reading.amperageA = 0.0;
    reading.designCapacitymAh = 8579;
    reading.currentMaxCapacitymAh = 8579;
    reading.nominalCapacitymAh = 0;
    reading.currentChargemAh = 5000;
    reading.cycleCount = 100;
    reading.isLowPowerMode = false;
    return reading;
}

// What the Battery settings link must read: the simulated Mac's Battery pane, or on Linux the
// power pane of the desktop that runs (none where we know of no such pane).
std::optional<QString> expectedBatterySettingsText() {
    if (Platform::backend() == Platform::Backend::Sim) {
        return QString("x-apple.systempreferences:com.apple.Battery-Settings.extension");
    }
    // The variable holds a colon-separated list, so "ubuntu:GNOME" becomes UBUNTU and GNOME and
    // matches whole entries in either case. If it is unset, neither name matches and no link is
    // expected.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().split(':');
    if (desktops.contains("GNOME")) return QString("gnome-control-center power");
    if (desktops.contains("KDE")) return QString("systemsettings kcm_powerdevilprofilesconfig");
    return std::nullopt;
}

}  // namespace

// When a plugged-in reading counts as held at the charge limit, and where its hint's link goes.
void testChargeHoldHint() {
    const BatterySnapshot hold = holdReading();
    check("hold: plugged, 80%, idle battery", hold.isHeldAtLimit());

    BatterySnapshot charging = hold;
    charging.isCharging = true;
    charging.amperageA = 2.0;
    check("hold: not while charging", !charging.isHeldAtLimit());

    BatterySnapshot full = hold;
    full.percent = 100;
    full.isFullyCharged = true;
    check("hold: not when full", !full.isHeldAtLimit());

    BatterySnapshot onBattery = hold;
    onBattery.isPluggedIn = false;
    onBattery.amperageA = -1.0;
    check("hold: not on battery", !onBattery.isHeldAtLimit());

    // Still plugged in and not charging: the negative current alone must rule out a hold.
    BatterySnapshot supplementing = hold;
    supplementing.amperageA = -1.0;
    check("hold: not when the battery is supplementing the adapter", !supplementing.isHeldAtLimit());

    constexpr double kDuringGraceSeconds = 5;
    constexpr double kAfterGraceSeconds = 25;
    // 5 seconds is too early, 25 is enough, and an unknown time since plug-in counts as not
    // settled.
    const bool graceHolds = !hold.isSettledAtLimit(kDuringGraceSeconds) &&
                            !hold.isSettledAtLimit(std::nullopt) && hold.isSettledAtLimit(kAfterGraceSeconds);
    check("hold: hidden during the plug-in grace, shown after", graceHolds);

    const auto link = Platform::batterySettingsLink();
    const auto expected = expectedBatterySettingsText();
    // Passes when link and expectation are both absent, or both present with equal text; one
    // without the other fails.
    check("hold: Battery Settings link targets the Battery pane",
          link ? expected && link->text() == *expected : !expected);
}

}  // namespace SelfTest
