/*
 * Holds the battery answers and the bus interface that offers them to fixed values. The answer
 * tests pass optional snapshots straight to static functions of SystemShortcuts, so they need
 * neither a bus nor a battery, and they compare the number and the sentence together. Fallback
 * answers are reached by passing no snapshot or by clearing single fields of a filled one. The
 * last test reads the service's static meta-object, so no service is created.
 */
#include "app/system_shortcuts.h"

#include "app/shortcuts_bus_service.h"
#include "platform/defaults.h"
#include "test_support.h"

#include <QMetaMethod>

#include <gtest/gtest.h>

namespace {

// The two capacities differ on purpose: 4500 of 5000 gives a health of 90 %, while 4400 would give
// 88 %, so a mix-up of the fields shows.
BatterySnapshot reading() {
    BatterySnapshot snapshot;
    snapshot.percent = 87;
    snapshot.designCapacitymAh = 5000;
    snapshot.nominalCapacitymAh = 4500;
    snapshot.currentMaxCapacitymAh = 4400;
    snapshot.cycleCount = 312;
    snapshot.temperatureC = 30.0;
    return snapshot;
}

TEST(SystemShortcutsTest, AnswersFromAReading) {
    const ScopedLocale english(kEnglish);
    const auto snapshot = std::optional<BatterySnapshot>(reading());
    EXPECT_EQ(SystemShortcuts::batteryPercentage(snapshot),
              (SystemShortcuts::Answer<qint64>{87, "Your battery is at 87%."}));
    EXPECT_EQ(SystemShortcuts::batteryHealth(snapshot),
              (SystemShortcuts::Answer<qint64>{90, "Your battery health is 90%."}))
        << "nominal 4500 of a 5000 mAh design";
    EXPECT_EQ(SystemShortcuts::cycleCount(snapshot),
              (SystemShortcuts::Answer<qint64>{312, "Your battery has 312 cycles."}));
    EXPECT_EQ(SystemShortcuts::batteryTemperature(snapshot, false),
              (SystemShortcuts::Answer<double>{30.0, QString::fromUtf8("Your battery is at 30.0\u00a0°C.")}));
    // The number is converted along with the sentence: 30.0 * 9 / 5 + 32 = 86.0.
    EXPECT_EQ(SystemShortcuts::batteryTemperature(snapshot, true),
              (SystemShortcuts::Answer<double>{86.0, QString::fromUtf8("Your battery is at 86.0\u00a0°F.")}));
}

TEST(SystemShortcutsTest, WithoutABatteryOrATemperatureTheAnswersAreZero) {
    const std::optional<BatterySnapshot> none;
    EXPECT_EQ(SystemShortcuts::batteryPercentage(none),
              (SystemShortcuts::Answer<qint64>{0, "Your battery is at 0%."}));
    const SystemShortcuts::Answer<qint64> unknownHealth{0, "Your battery health is unknown."};
    const SystemShortcuts::Answer<qint64> unknownCycles{0, "Your battery's cycle count is unknown."};
    EXPECT_EQ(SystemShortcuts::batteryHealth(none), unknownHealth);
    EXPECT_EQ(SystemShortcuts::cycleCount(none), unknownCycles);
    BatterySnapshot unreadable = reading();  // a gauge that reports no capacities and no cycles
    // The design capacity is what the health is measured against, so zero must lead to the unknown
    // answer and not to a division.
    unreadable.designCapacitymAh = 0;
    unreadable.cycleCount.reset();
    EXPECT_EQ(SystemShortcuts::batteryHealth(unreadable), unknownHealth) << "the sentence claims no figure";
    EXPECT_EQ(SystemShortcuts::cycleCount(unreadable), unknownCycles);
    const SystemShortcuts::Answer<double> noTemperature{0.0, QString::fromUtf8("Your battery is at —.")};
    EXPECT_EQ(SystemShortcuts::batteryTemperature(none, false), noTemperature);
    EXPECT_EQ(SystemShortcuts::batteryTemperature(none, true), noTemperature);

    BatterySnapshot withoutSensor = reading();
    withoutSensor.temperatureC.reset();
    EXPECT_EQ(SystemShortcuts::batteryTemperature(withoutSensor, true), noTemperature);
}

TEST(SystemShortcutsTest, TheBusOffersTheFourQuestionsAndNothingElse) {
    QStringList exported;
    const QMetaObject& meta = ShortcutsBusService::staticMetaObject;
    // Starting at methodOffset() leaves out what the class inherits, such as QObject's
    // deleteLater.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.attributes() & QMetaMethod::Scriptable)
            exported.append(QString::fromLatin1(method.name()));
    }
    QStringList offered;
    for (const auto& shortcut : SystemShortcuts::shortcuts()) offered.append(shortcut.method);
    // The lists are compared in order, so the service must declare its scriptable methods in the
    // order of shortcuts().
    EXPECT_EQ(exported, offered);
    EXPECT_EQ(offered, QStringList({"GetBatteryPercentage", "GetBatteryHealth", "GetCycleCount",
                                    "GetBatteryTemperature"}));
    // The count includes inherited properties such as objectName; it equals the offset only when
    // the class adds none.
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset()) << "no properties";
}

}  // namespace
