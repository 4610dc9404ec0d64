/*
 * Checks how alert settings travel between a settings store and the objects that use them.
 * Constructing an AlertSettings converts stored values of other kinds and clamps some of them,
 * while its setters store what they are given, so a second instance on the same store can show a
 * different value from the first. The static readers work on the store without an instance and are
 * stricter about the kind of value. Each test uses a suite of its own, so the order of the tests
 * does not matter.
 */
#include "settings/alert_settings.h"
#include "test_support.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A settings suite of the test's own, removed at the end.
struct Suite {
    // The random name keeps runs apart, so a suite starts empty even if another run is using the
    // same machine.
    Defaults defaults = Defaults::suite("test.alerts." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Being in the destructor, the removal also happens when a test returns early.
    ~Suite() { defaults.removePersistentDomain(); }
};

TEST(AlertSettingsTest, DefaultsOfAnEmptyStore) {
    Suite suite;
    const AlertSettings s(suite.defaults);
    EXPECT_TRUE(s.enabled() && s.chargeProtect() && s.lowPredictive() && s.stickyLow() && s.heat() &&
                s.deviceLow() && s.deviceSticky() && s.sleepDrain() && s.chargeGlow() &&
                s.chargeGlowBackdrop());
    EXPECT_FALSE(s.lowNotificationCenter());
    EXPECT_FALSE(s.fullyCharged());
    EXPECT_FALSE(s.capacityWarning());
    EXPECT_EQ(s.chargeTarget(), 80);
    EXPECT_EQ(s.lowThreshold(), 20);
    EXPECT_EQ(s.heatThresholdC(), 45);
    EXPECT_EQ(s.sleepDrainThreshold(), 15);
    EXPECT_EQ(s.capacityWarningLimit(), 80);
    EXPECT_EQ(s.chargeGlowLaps(), 2);
    EXPECT_EQ(s.chargeGlowSpeed(), 1);
    EXPECT_EQ(s.chargeGlowColor(), 0);
    EXPECT_EQ(s.chargeAnimationStyle(), ChargeAnimationStyle::singularity);
    EXPECT_EQ(s.singularityColor(), 3);
    // Nothing may be written on load, or the defaults would become stored choices. One key stands
    // as a sample for the rest.
    EXPECT_TRUE(suite.defaults.kindOf("alertEnabled") == std::nullopt) << "loading writes nothing";
}

TEST(AlertSettingsTest, StoredValuesLoadClampedWhereTheyAreClamped) {
    struct Case {
        const char* key;
        qint64 stored;
        // Holds a pointer to a const getter and is called with the object as its argument. The
        // getter's own integer type is converted to qint64.
        std::function<qint64(const AlertSettings&)> read;
        qint64 loaded;
    };
    // The ranges are 60 to 90 for the warning limit, 1 to 3 for laps, 0 to 2 for speed and 0 to 5
    // for both colours. The last three rows have no range: a charge target of 150 stays 150.
    const Case cases[] = {
        {"alertCapacityWarningLimit", 50, &AlertSettings::capacityWarningLimit, 60},
        {"alertCapacityWarningLimit", 95, &AlertSettings::capacityWarningLimit, 90},
        {"alertCapacityWarningLimit", 72, &AlertSettings::capacityWarningLimit, 72},
        {"alertChargeGlowLaps", 0, &AlertSettings::chargeGlowLaps, 1},
        {"alertChargeGlowLaps", 7, &AlertSettings::chargeGlowLaps, 3},
        {"alertChargeGlowSpeed", -1, &AlertSettings::chargeGlowSpeed, 0},
        {"alertChargeGlowSpeed", 5, &AlertSettings::chargeGlowSpeed, 2},
        {"alertChargeGlowColor", 9, &AlertSettings::chargeGlowColor, 5},
        {"alertChargeGlowColor", -2, &AlertSettings::chargeGlowColor, 0},
        {"chargeSingularityColor", 9, &AlertSettings::singularityColor, 5},
        {"chargeSingularityColor", -2, &AlertSettings::singularityColor, 0},
        {"alertLowThreshold", 0, &AlertSettings::lowThreshold, 0},
        {"alertChargeTarget", 150, &AlertSettings::chargeTarget, 150},
        {"alertHeatThresholdC", 0, &AlertSettings::heatThresholdC, 0},
    };
    for (const Case& c : cases) {
        Suite suite;
        suite.defaults.setInteger(c.key, c.stored);
        // The instance is made after the value is stored, because the clamping belongs to loading.
        EXPECT_EQ(c.read(AlertSettings(suite.defaults)), c.loaded) << c.key << " " << c.stored;
    }
}

TEST(AlertSettingsTest, OtherKindsConvertOnLoadButNotInTheReaders) {
    Suite suite;
    suite.defaults.setText("alertLowThreshold", " 15 percent");
    suite.defaults.setText("alertChargeTarget", "lots");
    suite.defaults.setReal("alertSleepDrainThreshold", 12.9);
    suite.defaults.setInteger("alertHeat", 0);
    suite.defaults.setText("alertFullyCharged", "YES");
    suite.defaults.setText("alertHeatThresholdC", "50");
    const AlertSettings s(suite.defaults);
    // Text is read as a leading number: the space is skipped and reading ends at the first other
    // character, giving 15. Text without a number gives 0, not the default of 80, and 12.9 loses
    // its fraction.
    EXPECT_EQ(s.lowThreshold(), 15);
    EXPECT_EQ(s.chargeTarget(), 0);
    EXPECT_EQ(s.sleepDrainThreshold(), 12);
    EXPECT_FALSE(s.heat());
    EXPECT_TRUE(s.fullyCharged());
    EXPECT_EQ(s.heatThresholdC(), 50);
    EXPECT_EQ(AlertSettings::readHeatThresholdC(suite.defaults), 45.0) << "the reader takes integers only";
    suite.defaults.setInteger("alertHeatThresholdC", 50);
    EXPECT_EQ(AlertSettings::readHeatThresholdC(suite.defaults), 50.0);
}

TEST(AlertSettingsTest, SettersWriteAtOnceUnclampedAndAnnounceFirst) {
    Suite suite;
    AlertSettings s(suite.defaults);
    QList<qint64> seenBefore;
    int changes = 0;
    // The handler reads the getter while the signal is being sent, so it records the old value, 2,
    // and proves that the signal comes before the assignment.
    QObject::connect(&s, &AlertSettings::willChange, [&] { seenBefore.append(s.chargeGlowLaps()); });
    QObject::connect(&s, &AlertSettings::changed, [&] { ++changes; });
    // 7 is above the range for laps. This instance and the store both keep it, and only a fresh
    // load brings it down to 3.
    s.setChargeGlowLaps(7);
    EXPECT_EQ(seenBefore, QList<qint64>{2}) << "told before the new value is in place";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(s.chargeGlowLaps(), 7);
    EXPECT_EQ(suite.defaults.integer("alertChargeGlowLaps"), 7);
    EXPECT_EQ(AlertSettings(suite.defaults).chargeGlowLaps(), 3);

    s.setCapacityWarning(true);
    EXPECT_EQ(suite.defaults.boolean("alertCapacityWarning"), true);
    // The style already has this value by default, yet the setter still writes it, so the choice
    // becomes explicit in the store.
    s.setChargeAnimationStyle(ChargeAnimationStyle::singularity);
    EXPECT_EQ(suite.defaults.integer("chargeAnimationStyle"), 1);
    s.setSleepDrainThreshold(30);
    EXPECT_EQ(suite.defaults.integer("alertSleepDrainThreshold"), 30);
    EXPECT_EQ(AlertSettings(suite.defaults).sleepDrainThreshold(), 30)
        << "a new instance reads what was written";
}

TEST(AlertSettingsTest, StaticReaders) {
    Suite suite;
    Defaults& d = suite.defaults;
    EXPECT_EQ(AlertSettings::readAnimationStyle(d), ChargeAnimationStyle::singularity);
    d.setInteger("alertChargeGlowSpeed", 0);
    // 2 is not a known style, so the reader falls back on other keys. With a glow speed stored it
    // takes the setup for a comet one, whereas the empty store above gave singularity. A valid
    // style, as in the next step, wins although the speed is still stored.
    d.setInteger("chargeAnimationStyle", 2);
    EXPECT_EQ(AlertSettings::readAnimationStyle(d), ChargeAnimationStyle::comet) << "an older comet setup";
    d.setInteger("chargeAnimationStyle", 1);
    EXPECT_EQ(AlertSettings::readAnimationStyle(d), ChargeAnimationStyle::singularity);

    struct Speed {
        std::optional<qint64> stored;
        double scale;
    };
    // Speeds outside 0 to 2 are not clamped here: 3 gives the neutral 1.0, not the 0.72 of speed
    // 2, unlike the instance getter, which would load it as 2.
    for (const Speed& c : {Speed{0, 1.55}, Speed{2, 0.72}, Speed{1, 1.0}, Speed{3, 1.0}, Speed{-1, 1.0},
                           Speed{std::nullopt, 1.0}}) {
        if (c.stored) {
            d.setInteger("alertChargeGlowSpeed", *c.stored);
        } else {
            // The suite is shared by the whole loop, so the value from the row before has to be
            // removed to test an absent key.
            d.remove("alertChargeGlowSpeed");
        }
        EXPECT_DOUBLE_EQ(AlertSettings::readSpeedScale(d), c.scale);
    }
    // As text, "0" is ignored and gives 1.0; the integer 0 gave 1.55.
    d.setText("alertChargeGlowSpeed", "0");
    EXPECT_DOUBLE_EQ(AlertSettings::readSpeedScale(d), 1.0);

    EXPECT_TRUE(AlertSettings::readGlowBackdrop(d));
    d.setBoolean("alertChargeGlowBackdrop", false);
    EXPECT_FALSE(AlertSettings::readGlowBackdrop(d));
    d.setInteger("alertChargeGlowLaps", 9);
    EXPECT_EQ(AlertSettings::readGlowLaps(d), 3);
    d.setInteger("alertChargeGlowColor", 7);
    // Comet reads the glow colour and clamps 7 to 5. Singularity has a key of its own, which is
    // not set here, so it keeps its default of 3.
    EXPECT_EQ(AlertSettings::readPaletteIndex(ChargeAnimationStyle::comet, d), 5);
    EXPECT_EQ(AlertSettings::readPaletteIndex(ChargeAnimationStyle::singularity, d), 3);

    // These numbers are what the store holds, so renumbering the styles would change the meaning
    // of saved settings.
    EXPECT_EQ(ChargeAnimationStyles::fromRawValue(1), ChargeAnimationStyle::singularity);
    EXPECT_EQ(ChargeAnimationStyles::fromRawValue(0), ChargeAnimationStyle::comet);
    EXPECT_FALSE(ChargeAnimationStyles::fromRawValue(2));
    EXPECT_EQ(ChargeAnimationStyles::all(),
              (QList<ChargeAnimationStyle>{ChargeAnimationStyle::comet, ChargeAnimationStyle::singularity}));
}

}  // namespace
