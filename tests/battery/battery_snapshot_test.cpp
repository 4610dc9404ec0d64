/*
 * Checks what a battery snapshot derives from its raw fields: health, condition, the hold at a
 * charge limit, status text, power and equality. The tests fill plain fields, often through two
 * small builders, then call accessors that compute the answer from those fields. Tables carry the
 * cases, and each row's name or input is printed when it fails. The status text test also switches
 * the locale, through a scoped object, because the text contains formatted numbers.
 */
#include "battery/battery_snapshot.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Zero stands for a capacity that was not reported: with nominal 0 the health falls back to the
// raw figure, and with design 0 there is nothing to divide by.
BatterySnapshot capacities(std::optional<qint64> apple, qint64 design, qint64 raw, qint64 nominal) {
    BatterySnapshot s;
    s.appleMaximumCapacityPercent = apple;
    s.designCapacitymAh = design;
    s.currentMaxCapacitymAh = raw;
    s.nominalCapacitymAh = nominal;
    return s;
}

TEST(BatterySnapshotTest, HealthAndCondition) {
    struct Case {
        const char* name;
        BatterySnapshot snapshot;
        std::optional<qint64> health;  // absent: unknown, never 0
        qint64 measured;
        const char* condition;
    };
    // Health takes the system figure when it is plausible; 0 and 101 are passed over. Next comes
    // nominal over design (4000 / 5000 = 80), then raw over design. Measured health uses raw alone
    // (4100 / 5000 = 82) and may exceed 100: 5300 / 5000 gives 106, while nominal 5200 / 5000 =
    // 104 is capped to 100. The condition follows health, not the measured figure: 80 is still
    // normal, 79 is not.
    const Case cases[] = {
        {"system figure wins", capacities(96, 5000, 4100, 4000), 96, 82, "Normal"},
        {"system figure 0 ignored", capacities(0, 5000, 4100, 4000), 80, 82, "Normal"},
        {"system figure 101 ignored", capacities(101, 5000, 4100, 4000), 80, 82, "Normal"},
        {"capped at 100, measured not", capacities(std::nullopt, 5000, 5300, 5200), 100, 106, "Normal"},
        {"raw when no nominal", capacities(std::nullopt, 5000, 4000, 0), 80, 80, "Normal"},
        {"no design capacity", capacities(std::nullopt, 0, 4000, 4000), std::nullopt, 0, "Unknown"},
        {"79 needs service", capacities(std::nullopt, 10000, 7900, 7900), 79, 79, "Service Recommended"},
        {"1 needs service", capacities(1, 5000, 0, 0), 1, 0, "Service Recommended"},
        {"97.5 rounds up", capacities(std::nullopt, 8000, 7800, 0), 98, 98, "Normal"},
        {"nothing known", capacities(std::nullopt, 5000, 0, 0), std::nullopt, 0, "Unknown"},
    };
    for (const Case& c : cases) {
        // Both sides are optionals, so a row that expects no health fails if the accessor returns
        // 0 instead.
        EXPECT_EQ(c.snapshot.healthPercent(), c.health) << c.name;
        EXPECT_EQ(c.snapshot.measuredHealthPercent(), c.measured) << c.name;
        EXPECT_EQ(c.snapshot.condition(), QString(c.condition)) << c.name;
    }
}

// The snapshot starts plugged in; cases on battery clear that flag afterwards. Negative amps mean
// that current leaves the battery.
BatterySnapshot onAdapter(qint64 percent, bool charging, bool full, std::optional<double> volts,
                          std::optional<double> amps) {
    BatterySnapshot s;
    s.isPluggedIn = true;
    s.isCharging = charging;
    s.isFullyCharged = full;
    s.percent = percent;
    s.voltageV = volts;
    s.amperageA = amps;
    return s;
}

TEST(BatterySnapshotTest, HeldAndSettledAtLimit) {
    struct Case {
        const char* name;
        BatterySnapshot snapshot;
        bool held;
    };
    // Every other field matches a row that would be held, so the missing plug alone decides this
    // case.
    BatterySnapshot onBattery = onAdapter(80, false, false, 10.0, 0.0);
    onBattery.isPluggedIn = false;
    // A hold needs the adapter, no charging, no full flag, less than 100 percent and almost no
    // power flow. 10 V at 0.04 A is 0.4 W and passes; at -0.06 A it is -0.6 W, which means the
    // battery is helping the adapter. Unknown power does not rule a hold out.
    const Case cases[] = {
        {"0.4 W is held", onAdapter(80, false, false, 10.0, 0.04), true},
        {"-0.6 W supplements", onAdapter(80, false, false, 10.0, -0.06), false},
        {"no current, no live power", onAdapter(80, false, false, 10.0, std::nullopt), true},
        {"100 percent", onAdapter(100, false, false, 10.0, 0.0), false},
        {"charging", onAdapter(80, true, false, 10.0, 0.0), false},
        {"fully charged", onAdapter(80, false, true, 10.0, 0.0), false},
        {"on battery", onBattery, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.snapshot.isHeldAtLimit(), c.held) << c.name;

    // These checks pick rows by index: row 0 must stay a held case and row 1 a case that is not
    // held.
    const BatterySnapshot held = cases[0].snapshot;
    // The bound of 20 is inclusive, and an absent value never counts as settled. The last check
    // shows that a large value does not help when the snapshot is not held at all.
    EXPECT_FALSE(held.isSettledAtLimit(19.9));
    EXPECT_TRUE(held.isSettledAtLimit(20.0));
    EXPECT_FALSE(held.isSettledAtLimit(std::nullopt));
    EXPECT_FALSE(cases[1].snapshot.isSettledAtLimit(60.0));
}

TEST(BatterySnapshotTest, StatusTextInTwoLocales) {
    BatterySnapshot charging = onAdapter(50, true, false, std::nullopt, std::nullopt);
    // Live power is set directly, as there are no volts or amps to multiply. The text shows its
    // magnitude to one decimal, so -45.23 becomes 45.2.
    charging.livePowerW = -45.23;
    // 12 V at -3 A is -36 W, yet the expected text is the full one: on the adapter, the full flag
    // is decided before any help from the battery.
    BatterySnapshot fullOnAdapter = onAdapter(100, false, true, 12.0, -3.0);
    BatterySnapshot fullOnBattery = fullOnAdapter;
    fullOnBattery.isPluggedIn = false;
    // Without a voltage no power can be computed, so the text loses its figure. The full flag is
    // still set but has no effect off the adapter.
    fullOnBattery.voltageV.reset();
    BatterySnapshot helping = onAdapter(70, false, false, 12.0, -0.5);
    // 12 V at -0.01 A is -0.12 W, too little to be reported as help from the battery, unlike the
    // -6 W of the case above.
    BatterySnapshot idle = onAdapter(70, false, false, 12.0, -0.01);
    BatterySnapshot draining = onAdapter(70, false, false, 12.5, -1.0);
    draining.isPluggedIn = false;
    BatterySnapshot chargingNoPower = onAdapter(70, true, false, std::nullopt, 1.0);
    BatterySnapshot pluggedNoPower = onAdapter(70, false, false, std::nullopt, std::nullopt);

    struct Case {
        const char* name;
        BatterySnapshot snapshot;
        const char* english;
        const char* german;
    };
    // Only the decimal separator differs between the two columns; the words stay English in both
    // locales.
    const Case cases[] = {
        {"charging, sign ignored", charging, "Charging with 45.2 W", "Charging with 45,2 W"},
        {"full on adapter", fullOnAdapter, "Not charging — fully charged", "Not charging — fully charged"},
        {"full on battery, no power", fullOnBattery, "Discharging", "Discharging"},
        {"battery helps adapter", helping, "On power · 6.0 W from battery", "On power · 6,0 W from battery"},
        {"held", idle, "Not charging", "Not charging"},
        {"on battery", draining, "Discharging with 12.5 W", "Discharging with 12,5 W"},
        {"charging, no power", chargingNoPower, "Charging", "Charging"},
        {"plugged, no power", pluggedNoPower, "Not charging", "Not charging"},
    };
    for (const Case& c : cases) {
        {
            // The inner block ends the English scope before the German one begins, so the two
            // never overlap.
            ScopedLocale locale(kEnglish);
            EXPECT_EQ(c.snapshot.statusText(), QString::fromUtf8(c.english)) << c.name;
        }
        ScopedLocale locale(kGerman);
        EXPECT_EQ(c.snapshot.statusText(), QString::fromUtf8(c.german)) << c.name;
    }
}

TEST(BatterySnapshotTest, AdapterSummaryAndOperatingTime) {
    // An empty text is skipped like an absent one, so no stray separator appears. The next checks
    // show that the first non-empty text hides the second, that 0 watts is still printed, and that
    // a fallback word covers a record with nothing in it.
    EXPECT_EQ((PowerAdapterInfo{96, QString(""), QString("USB-C")}).summary(),
              QString::fromUtf8("96W · USB-C"));
    EXPECT_EQ((PowerAdapterInfo{std::nullopt, QString("MagSafe"), QString("ignored")}).summary(), "MagSafe");
    EXPECT_EQ((PowerAdapterInfo{0, std::nullopt, std::nullopt}).summary(), "0W");
    EXPECT_EQ((PowerAdapterInfo{}).summary(), "Connected");

    // Days appear from 24 hours on, and the hours are the remainder: 49 = 2 * 24 + 1. Zero hours
    // gives no text, just like an absent count.
    const struct {
        std::optional<qint64> hours;
        std::optional<QString> text;
    } cases[] = {
        {23, "23 h"}, {24, "1 d 0 h"}, {49, "2 d 1 h"}, {0, std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        LifetimeStats stats;
        stats.operatingHours = c.hours;
        EXPECT_EQ(stats.operatingTimeText(), c.text) << c.hours.value_or(-1);
    }
}

TEST(BatterySnapshotTest, EqualityComparesEveryField) {
    BatterySnapshot a;
    a.percent = 50;
    // The nested record must exist here, because a copy's record is dereferenced further down.
    a.lifetime = LifetimeStats{};
    BatterySnapshot b = a;
    EXPECT_EQ(a, b);
    b.timestamp = a.timestamp.addingSeconds(1);
    EXPECT_NE(a, b) << "timestamps differ";
    // Each step starts again from a fresh copy, so exactly one field differs in every comparison.
    b = a;
    b.lifetime->operatingHours = 3;
    EXPECT_NE(a, b) << "nested record differs";
    b = a;
    b.temperatureC = std::numeric_limits<double>::quiet_NaN();
    // Even an exact copy compares unequal once it holds NaN, so code that compares snapshots to
    // detect changes would see one every time.
    BatterySnapshot c = b;
    EXPECT_NE(b, c) << "NaN never equals itself";
    b = a;
    b.serial = QString();
    EXPECT_NE(a, b) << "absent and empty text differ";
}

TEST(BatterySnapshotTest, PowerPrefersLiveValue) {
    BatterySnapshot s;
    EXPECT_FALSE(s.powerW());
    s.voltageV = 12.0;
    EXPECT_FALSE(s.powerW());
    s.amperageA = -1.5;
    // Power needs both voltage and current, and keeps the current's sign: 12 * -1.5 = -18. The
    // live value then replaces the product, even with the opposite sign.
    EXPECT_DOUBLE_EQ(*s.powerW(), -18.0);
    s.livePowerW = 7.0;
    EXPECT_DOUBLE_EQ(*s.powerW(), 7.0);
}

}  // namespace
