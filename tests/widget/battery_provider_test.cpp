/*
 * Tests how a battery reading becomes a timeline of entries five minutes apart, and where that
 * reading comes from. A reading is taken either from power source dictionaries, as a live one, or
 * from the snapshot file; the live one wins, but the battery's health is the file's. The chosen
 * reading is then projected forward by the entry's offset from now. The plain tests pass readings
 * and snapshots in directly, while the fixture at the end puts real files in a temporary folder
 * named by an environment variable.
 */
#include "widget/battery_provider.h"
#include "widgetdata/widget_snapshot_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using Mac = WidgetSnapshot::Mac;
using Minutes = std::optional<qint64>;

Mac mac(qint64 percent, bool charging, bool plugged, Minutes toEmpty, Minutes toFull, Minutes health = std::nullopt) {
    return {percent, charging, plugged, toEmpty, toFull, health};
}

// One reading and what it must become: index i of each list is the value i times 5 minutes after
// the reading.
struct ProjectionCase {
    const char* name;
    Mac reading;
    std::vector<qint64> percents;  // of the seven entries
    std::vector<Minutes> toEmpty;
    std::vector<Minutes> toFull;
};

constexpr auto none = std::nullopt;

// Charging adds points at (100 - percent) / minutes to full: 40 % with 100 minutes gains 0.6 a
// minute, so 3 per entry. On battery the loss is percent / minutes to empty: 50 % with 20 minutes
// loses 2.5 a minute. Percentages stop at 100 and 0, and an estimate that has run out becomes
// none, as at 15 minutes for the 12-minute charge. Without a usable estimate, or plugged and not
// charging, the reading is repeated.
TEST(BatteryProvider, ProjectsEachEntryFromTheReadingAlongItsBranch) {
    const std::vector<ProjectionCase> cases = {
        {"charging 40 % with 100 min", mac(40, true, true, none, 100),
         {40, 43, 46, 49, 52, 55, 58}, {none, none, none, none, none, none, none},
         {100, 95, 90, 85, 80, 75, 70}},
        {"charging 90 % with 12 min", mac(90, true, true, none, 12),
         {90, 94, 98, 100, 100, 100, 100}, {none, none, none, none, none, none, none},
         {12, 7, 2, none, none, none, none}},
        // 12.5 and 37.5 points lost round away from zero.
        {"on battery 50 % with 20 min", mac(50, false, false, 20, none),
         {50, 37, 25, 12, 0, 0, 0}, {20, 15, 10, 5, none, none, none},
         {none, none, none, none, none, none, none}},
        {"plugged, not charging", mac(80, false, true, 90, none, 96),
         {80, 80, 80, 80, 80, 80, 80}, {90, 90, 90, 90, 90, 90, 90},
         {none, none, none, none, none, none, none}},
        {"charging without an estimate", mac(60, true, true, none, none),
         {60, 60, 60, 60, 60, 60, 60}, {none, none, none, none, none, none, none},
         {none, none, none, none, none, none, none}},
        // The charging branch wins whatever the plug says; the time left is kept as it was.
        {"charging while unplugged", mac(40, true, false, 30, 100),
         {40, 43, 46, 49, 52, 55, 58}, {30, 30, 30, 30, 30, 30, 30},
         {100, 95, 90, 85, 80, 75, 70}},
        {"a zero time to full is no estimate", mac(70, true, true, none, 0),
         {70, 70, 70, 70, 70, 70, 70}, {none, none, none, none, none, none, none},
         {0, 0, 0, 0, 0, 0, 0}},
    };
    const Date now = Date::fromUnixSeconds(1'800'000'000);
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<BatteryEntry> timeline =
            BatteryProvider::entries(WidgetFamily::Medium, now, WidgetSnapshot::sample(), c.reading);
        ASSERT_EQ(timeline.size(), 7);
        for (qsizetype i = 0; i < timeline.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(timeline[i].date, now.addingSeconds(300.0 * static_cast<double>(i)));
            ASSERT_TRUE(timeline[i].mac);
            EXPECT_EQ(timeline[i].mac->percent, c.percents[i]);
            EXPECT_EQ(timeline[i].mac->minutesToEmpty, c.toEmpty[i]);
            EXPECT_EQ(timeline[i].mac->minutesToFull, c.toFull[i]);
            EXPECT_EQ(timeline[i].mac->charging, c.reading.charging);
            EXPECT_EQ(timeline[i].mac->plugged, c.reading.plugged);
            // The health is the file's (96 in the sample), whatever the live reading held.
            EXPECT_EQ(timeline[i].mac->healthPercent, 96);
        }
    }
}

// Going back 5 minutes at 2.5 points a minute would raise the percent above 50; the projection
// returns the reading unchanged instead.
TEST(BatteryProvider, ProjectionOfNoTimeOrLessIsTheReading) {
    const Mac reading = mac(50, false, false, 20, none);
    EXPECT_EQ(reading.projected(0), reading);
    EXPECT_EQ(reading.projected(-5), reading);
    // Never chained: 15 minutes at once is the same as the third entry, not three 5-minute steps.
    EXPECT_EQ(reading.projected(15).percent, 12);
}

// Builds an unplugged internal battery that is not charging and has 180 minutes left. Capacities
// are passed as property values, not numbers, so that a test can give them the wrong type; other
// keys are overwritten or erased by the tests afterwards.
PropertyDictionary battery(PropertyValue current, PropertyValue maximum) {
    return {{"Type", PropertyValue::text(QStringLiteral("InternalBattery"))},
            {"Current Capacity", std::move(current)},
            {"Max Capacity", std::move(maximum)},
            {"Power Source State", PropertyValue::text(QStringLiteral("Battery Power"))},
            {"Is Charging", PropertyValue::boolean(false)},
            {"Time to Empty", PropertyValue::signedInteger(180)}};
}

// Percent is current over maximum capacity, rounded to nearest and held to 100: 1 of 8 is 12.5 and
// gives 13, 4999 of 5000 gives 100. Signed and unsigned integers both count, while text and real
// numbers do not, even when they spell a whole number. A source that fails a check is passed over
// and the next one tried.
TEST(BatteryProvider, LiveReadingComesFromTheFirstUsableInternalBattery) {
    PropertyDictionary ups = battery(PropertyValue::signedInteger(50), PropertyValue::signedInteger(100));
    ups["Type"] = PropertyValue::text(QStringLiteral("UPS"));
    PropertyDictionary textCapacity = battery(PropertyValue::text(QStringLiteral("40")), PropertyValue::signedInteger(100));
    PropertyDictionary realCapacity = battery(PropertyValue::real(40.0), PropertyValue::signedInteger(100));
    PropertyDictionary zeroMaximum = battery(PropertyValue::signedInteger(40), PropertyValue::signedInteger(0));
    PropertyDictionary noMaximum = battery(PropertyValue::signedInteger(40), PropertyValue::signedInteger(0));
    noMaximum.erase("Max Capacity");
    struct Case {
        const char* name;
        std::optional<std::vector<PropertyDictionary>> sources;
        std::optional<qint64> percent;
    };
    const std::vector<Case> cases = {
        {"no information", std::nullopt, std::nullopt},
        {"an empty list", std::vector<PropertyDictionary>{}, std::nullopt},
        {"4000 of 5000", std::vector{battery(PropertyValue::signedInteger(4000), PropertyValue::signedInteger(5000))}, 80},
        {"4999 of 5000", std::vector{battery(PropertyValue::signedInteger(4999), PropertyValue::signedInteger(5000))}, 100},
        {"unsigned capacities", std::vector{battery(PropertyValue::unsignedInteger(1), PropertyValue::unsignedInteger(8))}, 13},
        {"past its maximum, clamped", std::vector{battery(PropertyValue::signedInteger(105), PropertyValue::signedInteger(100))},
         100},
        {"of the wrong type", std::vector{ups}, std::nullopt},
        {"capacities not integers", std::vector{textCapacity, realCapacity}, std::nullopt},
        {"zero or missing maximum skipped", std::vector{zeroMaximum, noMaximum}, std::nullopt},
        {"first passing wins",
         std::vector{ups, zeroMaximum, battery(PropertyValue::signedInteger(30), PropertyValue::signedInteger(100)),
                     battery(PropertyValue::signedInteger(90), PropertyValue::signedInteger(100))},
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Mac> live = BatteryProvider::liveMac(c.sources);
        // Stops a mismatch here, so that the expected percent is known to exist when it is
        // dereferenced below.
        ASSERT_EQ(live.has_value(), c.percent.has_value());
        if (live) {
            EXPECT_EQ(live->percent, *c.percent);
            EXPECT_FALSE(live->healthPercent);
        }
    }
}

TEST(BatteryProvider, LiveTimesFollowThePlugAndTheChargeState) {
    // battery() has already put in 180 minutes to empty; the expected reading has none, so that
    // value must be dropped while the battery charges on mains power.
    PropertyDictionary charging = battery(PropertyValue::signedInteger(40), PropertyValue::signedInteger(100));
    charging["Power Source State"] = PropertyValue::text(QStringLiteral("AC Power"));
    charging["Is Charging"] = PropertyValue::boolean(true);
    charging["Time to Full Charge"] = PropertyValue::signedInteger(100);
    EXPECT_EQ(BatteryProvider::liveMac(std::vector{charging}), mac(40, true, true, none, 100));

    // On battery: the time left; a time to full while not charging counts for nothing.
    PropertyDictionary draining = battery(PropertyValue::signedInteger(50), PropertyValue::signedInteger(100));
    draining["Time to Full Charge"] = PropertyValue::signedInteger(30);
    EXPECT_EQ(BatteryProvider::liveMac(std::vector{draining}), mac(50, false, false, 180, none));

    // Estimates of 0 or less, or not integers, are none; a charge state that is not a Boolean is false;
    // a missing power state is unplugged.
    PropertyDictionary odd = battery(PropertyValue::signedInteger(50), PropertyValue::signedInteger(100));
    odd["Time to Empty"] = PropertyValue::signedInteger(-1);
    odd["Is Charging"] = PropertyValue::text(QStringLiteral("yes"));
    odd.erase("Power Source State");
    EXPECT_EQ(BatteryProvider::liveMac(std::vector{odd}), mac(50, false, false, none, none));
}

// Percent, flags and times come whole from the live reading when there is one; only the health is
// taken from the file.
TEST(BatteryProvider, ChoosesTheLiveReadingWithTheFilesHealth) {
    WidgetSnapshot file = WidgetSnapshot::sample();  // 76 %, health 96
    WidgetSnapshot fileWithoutMac = file;
    fileWithoutMac.mac.reset();
    // The live health of 55 differs from the file's 96 and must not show: without a file, or
    // without a Mac in it, the health becomes none rather than 55.
    const Mac live = mac(41, true, true, none, 90, 55);
    struct Case {
        const char* name;
        std::optional<Mac> live;
        std::optional<WidgetSnapshot> snapshot;
        std::optional<Mac> chosen;
    };
    const std::vector<Case> cases = {
        {"live and file", live, file, mac(41, true, true, none, 90, 96)},
        {"live and a file without its Mac", live, fileWithoutMac, mac(41, true, true, none, 90, none)},
        {"live only", live, std::nullopt, mac(41, true, true, none, 90, none)},
        {"file only", std::nullopt, file, file.mac},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BatteryProvider::chosenMac(c.live, c.snapshot), c.chosen);
        const QList<BatteryEntry> timeline = BatteryProvider::entries(WidgetFamily::Small, Date{}, c.snapshot, c.live);
        for (const BatteryEntry& entry : timeline) {
            EXPECT_EQ(entry.snapshot, c.snapshot);
            EXPECT_EQ(entry.family, WidgetFamily::Small);
        }
        // The first entry lies at offset zero, so it is the chosen reading itself; later ones may
        // differ because they are projected.
        EXPECT_EQ(timeline.first().mac, c.chosen);
    }
}

TEST(BatteryProvider, PlaceholderIsTheSampleUnprojected) {
    const Date now = Date::fromUnixSeconds(1'800'000'000);
    const BatteryEntry entry = BatteryProvider::placeholder(WidgetFamily::Medium, now);
    EXPECT_EQ(entry.date, now);
    EXPECT_EQ(entry.snapshot, WidgetSnapshot::sample());
    EXPECT_EQ(entry.mac, mac(76, false, false, 252, none, 96));
    EXPECT_EQ(BatteryProvider::snapshotEntry(WidgetFamily::Medium, now, true), entry);
}

// The result is an index. Entry 1 starts at 300 seconds, so 299 still gives 0 and 300 gives 1. The
// last entry starts at 1800, so 5000 gives 6. A moment before the first entry gives 0, not -1,
// which stands for an empty timeline.
TEST(BatteryProvider, EntryAtIsTheLastWhoseDateHasCome) {
    const Date now = Date::fromUnixSeconds(1'800'000'000);
    const QList<BatteryEntry> timeline = BatteryProvider::entries(WidgetFamily::Small, now, std::nullopt, std::nullopt);
    EXPECT_EQ(BatteryProvider::entryAt(timeline, now.addingSeconds(-10)), 0);
    EXPECT_EQ(BatteryProvider::entryAt(timeline, now), 0);
    EXPECT_EQ(BatteryProvider::entryAt(timeline, now.addingSeconds(299)), 0);
    EXPECT_EQ(BatteryProvider::entryAt(timeline, now.addingSeconds(300)), 1);
    EXPECT_EQ(BatteryProvider::entryAt(timeline, now.addingSeconds(5000)), 6);
    EXPECT_EQ(BatteryProvider::entryAt({}, now), -1);
}

// The file as the provider reads it: in a container folder of this test's own.
class SnapshotFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        qputenv("KESTRIN_GROUP_DIR", folder_.path().toUtf8());
    }
    // Environment variables outlive the fixture, so this one is cleared here, whatever value the
    // test left in it.
    void TearDown() override { qunsetenv("KESTRIN_GROUP_DIR"); }

    QString path() const { return folder_.filePath(QString::fromLatin1(WidgetSnapshotFile::kFileName)); }
    // The file is closed, and so flushed, when the local QFile is destroyed, before timeline()
    // reads it.
    void put(const QByteArray& content) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QList<BatteryEntry> timeline() {
        return BatteryProvider::entries(WidgetFamily::Medium, Date::now(), WidgetSnapshotFile::read(), std::nullopt);
    }

    QTemporaryDir folder_;
};

TEST_F(SnapshotFile, AWholeFileIsUsedAndLeftAsItWas) {
    const QByteArray content = WidgetSnapshot::sample().toJson();
    put(content);
    const QList<BatteryEntry> entries = timeline();
    ASSERT_TRUE(entries.first().snapshot);
    EXPECT_EQ(entries.first().snapshot->devices.size(), 3);
    EXPECT_EQ(entries.first().mac->percent, 76);
    // About 1.5 points are lost (76 * 5 / 252), which rounds to 2.
    EXPECT_EQ(entries[1].mac->percent, 74);  // 76 over 252 minutes, 5 minutes on
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
}

TEST_F(SnapshotFile, ADamagedOversizedOrMissingFileGivesNoSnapshot) {
    QByteArray oversized = WidgetSnapshot::sample().toJson();
    // Dropping the closing brace lets one more field be added, so the JSON stays valid. The
    // padding alone is 1 << 20 = 1,048,576 bytes, so the file is past the limit by its size and
    // has no other fault.
    oversized.chop(1);
    oversized += ",\"padding\":\"" + QByteArray(1 << 20, 'x') + "\"}";
    const std::vector<std::pair<const char*, std::optional<QByteArray>>> cases = {
        {"missing", std::nullopt},
        {"damaged", WidgetSnapshot::sample().toJson().chopped(10)},
        {"a Mac without its percent", R"({"written":1.8e9,"mac":{"charging":false,"plugged":false},"devices":[]})"},
        {"over 1 MiB though well formed", oversized},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        // Each case starts without a file: put() is skipped for the missing one, which must not
        // find an older file.
        QFile::remove(path());
        if (content) put(*content);
        const QList<BatteryEntry> entries = timeline();
        // A failed read does not shorten the timeline: seven entries come back, with neither
        // snapshot nor reading.
        ASSERT_EQ(entries.size(), 7);
        for (const BatteryEntry& entry : entries) {
            EXPECT_FALSE(entry.snapshot);
            EXPECT_FALSE(entry.mac);
        }
    }
    // Without a container there is no file to read.
    qputenv("KESTRIN_GROUP_DIR", "relative/folder");
    EXPECT_FALSE(timeline().first().snapshot);
}

}  // namespace
