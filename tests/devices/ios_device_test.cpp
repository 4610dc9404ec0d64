/*
 * Checks two rules of the device record: how a reading without diagnostics takes them from an
 * earlier one, and how the kind of device is told from its model and name. Two builders make the
 * records, a bare one and one with the diagnostic fields filled. The tests hand a fresh and a
 * previous record to carryingDiagnostics and mostly compare whole records, so a stray change to
 * another field shows up too.
 */
#include "devices/ios_device.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Charging state and read time follow from the percent, so readings with different percents differ
// in all three: 56 gives charging at time 56, 55 gives not charging at time 55.
IOSDevice deviceReading(const QString& id, qint64 percent) {
    IOSDevice record{.id = id, .name = "iPhone"};
    record.batteryPercent = percent;
    record.isCharging = percent % 2 == 0;
    record.readAt = Date{double(percent)};
    return record;
}

IOSDevice fullDevice(const QString& id) {
    IOSDevice record = deviceReading(id, 55);
    record.healthPercent = 92;
    record.currentChargemAh = 2000;
    record.fullChargemAh = 3680;
    record.designCapacitymAh = 4000;
    record.cycleCount = 310;
    record.temperatureC = 30.5;
    record.powerW = -2.5;
    return record;
}

TEST(IOSDevice, AThinReadingCarriesAllSevenDiagnosticsOfTheSameDevice) {
    const IOSDevice thin = deviceReading("U", 56);
    const IOSDevice carried = IOSDevice::carryingDiagnostics(thin, fullDevice("U"));
    // Starts from the previous record and puts back the three fresh values, which leaves the
    // diagnostics as the earlier reading had them.
    IOSDevice expected = fullDevice("U");
    expected.batteryPercent = thin.batteryPercent;
    expected.isCharging = thin.isCharging;
    expected.readAt = thin.readAt;
    EXPECT_EQ(carried, expected) << "the charge, charging state and read time stay the fresh ones";
}

TEST(IOSDevice, DiagnosticsAreCarriedOnlyToAThinReadingOfTheSameId) {
    IOSDevice cyclesOnly = deviceReading("U", 40);
    cyclesOnly.cycleCount = 12;
    IOSDevice healthOnly = deviceReading("U", 57);
    healthOnly.healthPercent = 91;
    IOSDevice temperatureOnly = deviceReading("U", 58);
    temperatureOnly.temperatureC = 29.0;
    IOSDevice placeholder{.id = "untrusted-7", .name = "iPhone / iPad"};
    placeholder.needsTrust = true;
    struct Case {
        const char* name;
        IOSDevice fresh;
        std::optional<IOSDevice> previous;
        IOSDevice expected;
    } const cases[] = {
        {"no previous reading", deviceReading("U", 56), std::nullopt, deviceReading("U", 56)},
        {"another id, same name", deviceReading("V", 56), fullDevice("U"), deviceReading("V", 56)},
        {"the untrusted placeholder", placeholder, fullDevice("U"), placeholder},
        {"a fresh health value keeps all its own fields", healthOnly, fullDevice("U"), healthOnly},
        {"a previous reading without diagnostics", deviceReading("U", 56), deviceReading("U", 40),
         deviceReading("U", 56)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IOSDevice::carryingDiagnostics(c.fresh, c.previous), c.expected) << c.name;
    }
    // The fresh reading has a temperature but no health, and it still counts as thin. The previous
    // diagnostics then replace its own as a block: the missing temperature wipes out the fresh
    // 29.0, so values of two readings are not mixed.
    const IOSDevice carried = IOSDevice::carryingDiagnostics(temperatureOnly, cyclesOnly);
    EXPECT_EQ(carried.cycleCount, 12);
    EXPECT_EQ(carried.healthPercent, std::nullopt);
    EXPECT_EQ(carried.temperatureC, std::nullopt) << "all seven fields come from the previous reading";
}

TEST(IOSDevice, FamilyByModelThenNameAndModel) {
    struct Case {
        QString name;
        std::optional<QString> model;
        IOSDevice::Family family;
    } const cases[] = {
        {"Ana’s iPad", "Watch8,1", IOSDevice::Family::watch},
        {"Ana’s Watch", "watch8,1", IOSDevice::Family::iPhone},
        {"Ana’s Watch", std::nullopt, IOSDevice::Family::iPhone},
        {"Studio", "iPad14,1", IOSDevice::Family::iPad},
        {"IPAD", std::nullopt, IOSDevice::Family::iPad},
        {"Music", "iPod9,1", IOSDevice::Family::iPod},
        {"Ana’s iPhone", "iPhone15,2", IOSDevice::Family::iPhone},
    };
    // The model decides before the name: Watch8,1 makes a watch of a device called iPad. The model
    // is matched with its case, so watch8,1 falls through to iPhone, while the name IPAD still
    // counts as an iPad.
    for (const Case& c : cases) {
        const IOSDevice record{.id = "d", .name = c.name, .model = c.model};
        EXPECT_EQ(record.family(), c.family) << c.name.toStdString();
        EXPECT_EQ(record.isWatch(), c.family == IOSDevice::Family::watch) << c.name.toStdString();
    }
}

}  // namespace
