/*
 * Pins the JSON form of saved device readings and the rules around it. encode turns a list into
 * one compact array, and decode accepts such an array whole or not at all. worthSaving filters a
 * list ahead of encode, and restorable filters by age against a given time. fullRecord supplies a
 * record with its optional fields filled, so a lost or altered value shows up as an inequality.
 */
#include "devices/stored_readings.h"

#include "devices/devices_test_support.h"
#include "qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Uses values that a lossy codec would alter: a quarter of a second in readAt, a health above 100
// that must not be clamped and a negative power.
IOSDevice fullRecord() {
    IOSDevice device{.id = "UDID", .name = "Ada’s iPhone"};
    device.model = "iPhone15,2";
    device.iosVersion = "17.5";
    device.batteryPercent = 80;
    device.isCharging = true;
    device.viaWiFi = true;
    device.readAt = kNow.addingSeconds(-0.25);
    device.healthPercent = 105;
    device.currentChargemAh = 2041;
    device.fullChargemAh = 2551;
    device.designCapacitymAh = 3000;
    device.cycleCount = 412;
    device.temperatureC = 31.25;
    device.powerW = -5.8;
    device.pairedPhoneName = "Phone";
    return device;
}

TEST(StoredReadings, EveryFieldRoundTripsAndAbsentOnesAreLeftOut) {
    const IOSDevice bare{.id = "B", .name = "Bare"};
    const auto bytes = StoredReadings::encode({fullRecord(), bare});
    ASSERT_TRUE(bytes);
    EXPECT_EQ(StoredReadings::decode(*bytes), (QList<IOSDevice>{fullRecord(), bare}));
    const QJsonArray records = QJsonDocument::fromJson(*bytes).array();
    // Seventeen keys are the four required ones, written even for the bare record, and thirteen
    // optional ones. keys() returns them sorted, so the next check does not depend on write order.
    EXPECT_EQ(records.at(0).toObject().size(), 17);
    EXPECT_EQ(records.at(1).toObject().keys(), (QStringList{"id", "name", "needsTrust", "viaWiFi"}));
    EXPECT_EQ(records.at(0).toObject().value("readAt").toDouble(), kNow.sinceReference - 0.25)
        << "seconds since 2001";
    EXPECT_FALSE(bytes->contains('\n')) << "compact";
}

TEST(StoredReadings, ARecordMissingARequiredKeyOrOfAWrongKindSpoilsTheWholeValue) {
    // This valid record is also placed beside a faulty one: decode must then give nothing, not the
    // good half. A percent of 8.5 is refused, not rounded.
    const QByteArray good = R"({"id":"a","name":"A","needsTrust":false,"viaWiFi":false})";
    struct Case {
        const char* name;
        QByteArray json;
        bool decodes;
    } const cases[] = {
        {"well formed", "[" + good + "]", true},
        {"an empty list", "[]", true},
        {"null optionals read as absent",
         R"([{"id":"a","name":"A","needsTrust":false,"viaWiFi":false,"model":null,"readAt":null}])", true},
        {"no name", R"([{"id":"a","needsTrust":false,"viaWiFi":false}])", false},
        {"no viaWiFi beside a good record", "[" + good + R"(,{"id":"b","name":"B","needsTrust":false}])", false},
        {"a percent as text", R"([{"id":"a","name":"A","needsTrust":false,"viaWiFi":false,"batteryPercent":"80"}])",
         false},
        {"a fractional percent", R"([{"id":"a","name":"A","needsTrust":false,"viaWiFi":false,"batteryPercent":8.5}])",
         false},
        {"a record that is no object", "[1]", false},
        {"an object, not a list", good, false},
        {"not JSON", "[{", false},
    };
    for (const Case& c : cases) EXPECT_EQ(StoredReadings::decode(c.json).has_value(), c.decodes) << c.name;
}

TEST(StoredReadings, OnlyTrustedReadingsWithAPercentAndATimeAreWorthSaving) {
    IOSDevice placeholder{.id = "untrusted-1", .name = "iPhone / iPad"};
    placeholder.needsTrust = true;
    IOSDevice watchWithoutPercent{.id = "watch:W", .name = "Apple Watch"};
    watchWithoutPercent.model = "Watch";
    // With both records filtered out, encode still gives a value, an empty array, not nullopt.
    EXPECT_EQ(StoredReadings::encode(StoredReadings::worthSaving({placeholder, watchWithoutPercent})),
              QByteArray("[]"));
    EXPECT_EQ(StoredReadings::worthSaving({placeholder, fullRecord()}), QList<IOSDevice>{fullRecord()});
}

TEST(StoredReadings, ANonFiniteRealWritesNothing) {
    IOSDevice device = fullRecord();
    // JSON has no number for NaN, so one such field makes encode give nullopt for the whole list.
    device.temperatureC = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(StoredReadings::encode({device}), std::nullopt);
}

TEST(StoredReadings, RestoringKeepsReadingsUnderHalfAnHourOldAndAMinuteAheadAtMost) {
    struct Case {
        const char* name;
        std::optional<double> readSecondsAgo;
        bool restored;
    } const cases[] = {
        {"just read", 0, true},          {"1799 s old", 1799, true},   {"1800 s old", 1800, false},
        {"a day old", 86400, false},     {"60 s ahead", -60, true},    {"61 s ahead", -61, false},
        {"a month ahead", -2.6e6, false}, {"no read time", std::nullopt, false},
    };
    for (const Case& c : cases) {
        IOSDevice device{.id = "a", .name = "A"};
        device.batteryPercent = 50;
        // The minus sign turns an age into an offset: 1799 puts readAt before kNow, -60 puts it a
        // minute after. The range kept is -60 <= age < 1800 seconds.
        if (c.readSecondsAgo) device.readAt = kNow.addingSeconds(-*c.readSecondsAgo);
        EXPECT_EQ(StoredReadings::restorable({device}, kNow).size() == 1, c.restored) << c.name;
    }
}

}  // namespace
