/*
 * Checks how raw advertisement bytes become an AirPods reading and how a case level survives
 * packets that lack one. Parsing takes coarse levels in steps of 10 % and, in longer packets,
 * refines them with 1 % bytes, which may arrive in the other bud order and are matched against the
 * coarse ones. A parsed reading is then passed through carryingCase with the previous one, which
 * fills in a missing case level and stamps when it was heard. Most checks are tables whose row
 * names state the rule under test.
 */
#include "devices/airpods_reading.h"

#include "devices/devices_test_support.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

namespace {

// 10 % fields only: left 30 (charging), right 90, case 50.
const QByteArray kShort = QByteArray::fromHex("4C 00 07 19 01 14 20 01 39 25 00");

// Works on its own copy, so the shared packets stay unchanged for other rows. The offsets must lie
// inside `data`, since nothing here makes it longer.
QByteArray withBytes(QByteArray data, std::initializer_list<std::pair<qsizetype, quint8>> changes) {
    for (const auto& [offset, value] : changes) data[offset] = char(value);
    return data;
}

// 17 bytes of an advertisement of `model` with the given status, bud, case and 1 % bytes.
QByteArray advertisement(quint16 model, quint8 status, quint8 buds, quint8 caseByte, quint8 a, quint8 b,
                         quint8 c) {
    // The model goes in low byte first. Bytes 8 and 9 hold the 10 % fields, and bytes 14 to 16 the
    // 1 % levels with the top bit for charging: 0xA8 is 128 + 40, so 40 and charging. The 11 byte
    // packet ends before these and can only give coarse levels.
    QByteArray data = QByteArray::fromHex("4C 00 07 0F 01 00 00 00 00 00 00 00 00 00 00 00 00");
    return withBytes(data, {{5, quint8(model & 0xFF)},
                            {6, quint8(model >> 8)},
                            {7, status},
                            {8, buds},
                            {9, caseByte},
                            {14, a},
                            {15, b},
                            {16, c}});
}

// A single-battery model reports its charging in `leftCharging`. `precise` is expected once a
// usable 1 % byte has set a bud or the single battery, even if the other bud keeps its coarse
// level.
struct Expected {
    std::optional<qint64> left, right, single, caseLevel;
    bool leftCharging = false, rightCharging = false, caseCharging = false, precise = false;
};

// `sender` is the advertised name; a missing or blank one means no reading, however good the bytes
// are.
struct ParseCase {
    const char* name;
    QByteArray data;
    std::optional<QString> sender;
    std::optional<Expected> expected;  // none: no reading
};

// With bud byte 0x39 the left is 30 and the right 90; status bit 5 exchanges these levels as well
// as the charging bits. For 1 % bytes the coarse levels decide the order: with 0x29, bytes 91 and
// 22 are swapped to left 22, right 91, while 60 and 60 fit neither way and stay as sent. A byte
// whose low seven bits exceed 100, such as 0xE5 with 101, is absent, and its top bit does not
// count as charging. With both bud bytes absent the third is ignored too, so the case stays at 30
// rather than 60.
TEST(AirPodsReading, ParsesAdvertisements) {
    const ParseCase cases[] = {
        {"real broadcast", kReal, "  Ana’s AirPods Pro ",
         Expected{87, 87, {}, {}, false, false, false, true}},
        {"1 % byte 0xA8 is 40 and charging", withBytes(kReal, {{14, 0xA8}}), "P",
         Expected{40, 87, {}, {}, true, false, false, true}},
        {"no name", kReal, std::nullopt, std::nullopt},
        {"a blank name", kReal, " \t ", std::nullopt},
        {"10 % fields, left in the high nibble", kShort, "AirPods Pro",
         Expected{30, 90, {}, 50, true, false, false, false}},
        {"another message type", withBytes(kShort, {{2, 0x10}}), "P", std::nullopt},
        {"byte 4 not 0x01", withBytes(kShort, {{4, 0x06}}), "P", std::nullopt},
        {"another maker", withBytes(kShort, {{0, 0x4D}}), "P", std::nullopt},
        {"company bytes swapped", withBytes(kShort, {{0, 0x00}, {1, 0x4C}}), "P", std::nullopt},
        {"ten bytes", kShort.left(10), "P", std::nullopt},
        {"single-battery model, short data", withBytes(kShort, {{5, 0x0A}, {6, 0x20}, {8, 0x07}}), "Max",
         Expected{{}, {}, 70, {}, true, false, false, false}},
        {"no level anywhere", withBytes(kShort, {{8, 0xFF}, {9, 0x0F}}), "P", std::nullopt},
        {"10 % fields of 11-15 mean none", withBytes(kShort, {{8, 0xB5}, {9, 0x0C}}), "P",
         Expected{{}, 50, {}, {}, false, false, false, false}},
        {"a 10 % field of 10 is 100", withBytes(kShort, {{8, 0xA9}, {9, 0x0A}}), "P",
         Expected{100, 90, {}, 100, false, false, false, false}},
        {"status bit 5 swaps the charging bits", withBytes(kShort, {{7, 0x20}, {9, 0x15}}), "P",
         Expected{90, 30, {}, 50, true, false, false, false}},
        {"case charging", withBytes(kShort, {{9, 0x45}}), "P",
         Expected{30, 90, {}, 50, false, false, true, false}},
        // 1 % bytes: both absent leave the 10 % levels and the case byte unused.
        {"both 1 % bytes absent", advertisement(0x2014, 0, 0x55, 0x03, 0xFF, 0xFF, 0x3C), "P",
         Expected{50, 50, {}, 30, false, false, false, false}},
        {"low seven bits over 100 are absent", advertisement(0x2014, 0, 0x55, 0x03, 0xE5, 0x65, 0xFF), "P",
         Expected{50, 50, {}, 30, false, false, false, false}},
        {"a 1 % byte of exactly 100 is a level", advertisement(0x2014, 0, 0x99, 0x0F, 0x64, 0x80 | 0x64, 0x64), "P",
         Expected{100, 100, {}, 100, false, true, false, true}},
        {"1 % bytes that fit keep their order", advertisement(0x2014, 0, 0x59, 0x0F, 52, 93, 0x80 | 61), "P",
         Expected{52, 93, {}, 61, false, false, true, true}},
        {"1 % bytes that fit the other buds swap", advertisement(0x2014, 0, 0x29, 0x0F, 91, 22, 0xFF), "P",
         Expected{22, 91, {}, {}, false, false, false, true}},
        {"B disagreeing with the left keeps the order", advertisement(0x2014, 0, 0x29, 0x0F, 60, 60, 0xFF),
         "P", Expected{60, 60, {}, {}, false, false, false, true}},
        {"A absent, B fits the left: swap", advertisement(0x2014, 0, 0x29, 0x0F, 0xFF, 0x80 | 24, 0xFF), "P",
         Expected{24, 90, {}, {}, true, false, false, true}},
        {"A misfitting the left goes to an unknown right bud",
         advertisement(0x2014, 0, 0x2F, 0x0F, 70, 0xFF, 0xFF), "P",
         Expected{20, 70, {}, {}, false, false, false, true}},
        {"single-battery model takes byte A", advertisement(0x201F, 0, 0x05, 0x0F, 0x80 | 47, 12, 33), "Max",
         Expected{{}, {}, 47, {}, true, false, false, true}},
        {"single-battery model without byte A", advertisement(0x201F, 0, 0x05, 0x0F, 0xFF, 12, 33), "Max",
         Expected{{}, {}, 50, {}, false, false, false, false}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AirPodsReading> reading = AirPodsReading::parse(c.data, c.sender, kNow);
        // A mismatch here ends the whole test, as the checks below would read an empty optional;
        // the trace names the row that failed.
        ASSERT_EQ(reading.has_value(), c.expected.has_value());
        if (!reading) continue;
        const Expected& e = *c.expected;
        EXPECT_EQ(reading->left, e.left);
        EXPECT_EQ(reading->right, e.right);
        EXPECT_EQ(reading->single, e.single);
        EXPECT_EQ(reading->caseLevel, e.caseLevel);
        EXPECT_EQ(reading->leftCharging, e.leftCharging);
        EXPECT_EQ(reading->rightCharging, e.rightCharging);
        EXPECT_EQ(reading->caseCharging, e.caseCharging);
        EXPECT_EQ(reading->precise, e.precise);
        EXPECT_EQ(reading->seen, kNow);
        // Parsing leaves the case time unset even when a case level is present; carryingCase
        // stamps it.
        EXPECT_FALSE(reading->caseSeen);
    }
}

TEST(AirPodsReading, NameIsTrimmedAndModelReadLowByteFirst) {
    const auto reading = AirPodsReading::parse(kReal, QString("  Ana’s AirPods Pro \n"), kNow);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->name, "Ana’s AirPods Pro");
    // The packet has 0x27 before 0x20; read the other way round the model would be 0x2720.
    EXPECT_EQ(reading->model, 0x2027);
    EXPECT_TRUE(AirPodsReading::isProModel(reading->model));
    EXPECT_FALSE(reading->isSingleBattery());
}

// The single battery wins even when buds are set (70 over 10 and 20). Otherwise the lower known
// bud counts, 40 of 50 and 40. A case level alone gives no level.
TEST(AirPodsReading, LevelIsTheSingleBatteryElseTheEmptierBud) {
    struct Case {
        std::optional<qint64> left, right, single, caseLevel, level;
    } const cases[] = {
        {50, 40, {}, 90, 40}, {{}, 40, {}, {}, 40}, {50, {}, {}, {}, 50},
        {10, 20, 70, {}, 70}, {{}, {}, {}, 80, {}},
    };
    for (const Case& c : cases) {
        AirPodsReading reading;
        reading.left = c.left;
        reading.right = c.right;
        reading.single = c.single;
        reading.caseLevel = c.caseLevel;
        EXPECT_EQ(reading.level(), c.level);
    }
}

AirPodsReading heard(std::optional<qint64> caseLevel, Date seen,
                     std::optional<Date> caseSeen = std::nullopt) {
    AirPodsReading reading{.name = "P", .model = 0x2027, .left = 50, .right = 50, .caseLevel = caseLevel};
    // Charging is set along with a case level, so a test can tell whether carrying cleared it.
    reading.caseCharging = caseLevel.has_value();
    reading.caseSeen = caseSeen;
    reading.seen = seen;
    return reading;
}

TEST(AirPodsReading, CarriesARecentCaseLevelForSixHours) {
    // The fresh packet's case-charging bit is set though it carries no case level.
    AirPodsReading fresh = heard(std::nullopt, kNow);
    // The stale bit must not pass to a carried level, since it does not describe the packet that
    // level came from.
    fresh.caseCharging = true;
    // The limit is 6 * 3600 = 21600 seconds and is exclusive: 21599 is carried, 21600 is not. Age
    // is measured from the previous reading's `caseSeen`, or from its `seen` if that is unset. A
    // carried level keeps its first time, 7200 seconds ago in the last row, so repeated carrying
    // cannot extend its life.
    struct Case {
        const char* name;
        std::optional<AirPodsReading> previous;
        std::optional<qint64> caseLevel;
        std::optional<Date> caseSeen;
    } const cases[] = {
        {"no previous reading", std::nullopt, std::nullopt, std::nullopt},
        {"previous without a case", heard(std::nullopt, kNow.addingSeconds(-60)), std::nullopt, std::nullopt},
        {"case heard 21599 s before", heard(60, kNow.addingSeconds(-21599)), 60, kNow.addingSeconds(-21599)},
        {"case heard 21600 s before", heard(60, kNow.addingSeconds(-21600)), std::nullopt, std::nullopt},
        {"its case time counts, not its reading's",
         heard(60, kNow.addingSeconds(-60), kNow.addingSeconds(-21600)), std::nullopt, std::nullopt},
        {"an earlier carry keeps its own time", heard(60, kNow.addingSeconds(-60), kNow.addingSeconds(-7200)),
         60, kNow.addingSeconds(-7200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AirPodsReading merged = fresh.carryingCase(c.previous);
        EXPECT_EQ(merged.caseLevel, c.caseLevel);
        EXPECT_EQ(merged.caseSeen, c.caseSeen);
        if (merged.caseLevel) {
            EXPECT_FALSE(merged.caseCharging) << "a carried case is never charging";
        }
        // Carrying touches the case alone; the bud levels remain those of the fresh packet.
        EXPECT_EQ(merged.left, 50);
    }
}

TEST(AirPodsReading, AHeardCaseLevelAlwaysWinsAndIsStamped) {
    const AirPodsReading fresh = heard(40, kNow);
    // The older 90 is well within six hours and would be carried, yet the fresh 40 stands, with
    // its own charging state and time.
    const AirPodsReading merged = fresh.carryingCase(heard(90, kNow.addingSeconds(-60)));
    EXPECT_EQ(merged.caseLevel, 40);
    EXPECT_TRUE(merged.caseCharging);
    EXPECT_EQ(merged.caseSeen, kNow);
    // A case time that is already set is kept rather than replaced by `seen`, and no previous
    // reading is needed for that.
    EXPECT_EQ(heard(40, kNow, kNow.addingSeconds(-5)).carryingCase(std::nullopt).caseSeen,
              kNow.addingSeconds(-5));
}

}  // namespace
