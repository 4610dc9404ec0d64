/*
 * Checks how an alert's kind and percentage choose its tint, and how its kind or an override
 * chooses its symbol, with the named samples as ready-made input.
 */
#include "alerts/smart_alert_samples.h"
#include "test_support.h"
#include "ui/palette.h"

#include <gtest/gtest.h>

namespace {

// Sets just the two fields the tint depends on and leaves the rest at their defaults.
SmartAlert deviceCard(qint64 percent) {
    SmartAlert card;
    card.kind = AlertKind::deviceLow;
    card.percent = percent;
    return card;
}

TEST(SmartAlertTest, DeviceCardsAreAmberOrRedNeverBlue) {
    const QColor amber(245, 166, 35);
    const QColor red(255, 77, 94);
    EXPECT_EQ(Palette::alertTint(deviceCard(20)), amber);
    // Red starts at 10 percent inclusive, so 11 is the lowest value that stays amber.
    EXPECT_EQ(Palette::alertTint(deviceCard(11)), amber);
    EXPECT_EQ(Palette::alertTint(deviceCard(10)), red);
    EXPECT_EQ(Palette::alertTint(deviceCard(3)), red);
    // Given the kind alone there is no percentage to judge by, and the result is blue.
    EXPECT_EQ(Palette::alertTint(AlertKind::deviceLow), QColor(75, 155, 255));
    EXPECT_EQ(Palette::alertTint(AlertKind::health), amber);
}

TEST(SmartAlertTest, SymbolsAndSamples) {
    SmartAlert card = deviceCard(9);
    EXPECT_EQ(card.symbol(), "airpods.pro");
    card.symbolOverride = "ipad";
    EXPECT_EQ(card.symbol(), "ipad");

    const SmartAlert health = SmartAlertSamples::sample("health");
    EXPECT_EQ(health.kind, AlertKind::health);
    EXPECT_EQ(health.percent, 78);
    EXPECT_EQ(health.title, "Capacity below 80%");
    EXPECT_TRUE(health.detail.endsWith(QString::fromUtf8("The system’s own figure is 89%.")));
    EXPECT_EQ(health.symbol(), "heart.fill");
    EXPECT_EQ(SmartAlertSamples::sample("Low").kind, AlertKind::chargeProtect) << "names are compared exactly";
    EXPECT_EQ(SmartAlertSamples::sample("device-critical").symbol(), "ipad");
    // Each call makes a new id, so the same sample requested twice counts as two alerts.
    EXPECT_NE(SmartAlertSamples::sample("low").id, SmartAlertSamples::sample("low").id);
}

}  // namespace
