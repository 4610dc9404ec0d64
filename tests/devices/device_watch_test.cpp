#include "devices/device_watch.h"

#include "qt_printers.h"

#include <QVariantMap>

#include <functional>

#include <gtest/gtest.h>

namespace {

const Date kNow{780000000.0};

IOSDevice phone(const QString& id, const QString& name, std::optional<QString> model,
                std::optional<qint64> percent, std::optional<Date> readAt) {
    IOSDevice device{.id = id, .name = name, .model = std::move(model)};
    device.batteryPercent = percent;
    device.readAt = readAt;
    return device;
}

AirPodsReading pods(const QString& name, quint16 model, std::optional<qint64> left,
                    std::optional<qint64> right, double ageSeconds) {
    AirPodsReading reading{.name = name, .model = model, .left = left, .right = right};
    reading.seen = kNow.addingSeconds(-ageSeconds);
    return reading;
}

QStringList idsOf(const QList<DeviceLevel>& levels) {
    QStringList ids;
    for (const DeviceLevel& level : levels) ids << level.id;
    return ids;
}

TEST(DeviceWatch, MakeLevelsKeepsFreshTrustedReadingsThenAirPodsByName) {
    IOSDevice untrusted = phone("untrusted-1", "iPhone / iPad", std::nullopt, 50, std::nullopt);
    untrusted.needsTrust = true;
    IOSDevice charging = phone("c", "Charging Phone", "iPhone15,2", 30, kNow);
    charging.isCharging = true;
    const QList<IOSDevice> devices = {
        phone("z", "Zed’s iPhone", "iPhone19,7", 40, kNow.addingSeconds(-1799)),
        phone("old", "Old iPhone", "iPhone19,7", 40, kNow.addingSeconds(-1800)),
        untrusted,
        phone("none", "No Percent", "iPhone19,7", std::nullopt, kNow),
        phone("w", "Anything", "Watch6,1", 70, std::nullopt),
        phone("pad", "Ivo’s iPad", "iPad13,1", 80, kNow),
        phone("pod", "Music", "iPod9,1", 90, kNow),
        charging,
    };
    AirPodsReading chargingBud = pods("B Pods", 0x200A, std::nullopt, std::nullopt, 10);
    chargingBud.single = 60;
    chargingBud.rightCharging = true;
    AirPodsReading chargingCase = pods("A Pods", 0x2014, 50, 40, 0);
    chargingCase.caseLevel = 20;
    chargingCase.caseCharging = true;
    const QList<AirPodsReading> readings = {
        chargingBud, pods("C Pods", 0x1111, std::nullopt, 35, 1799), pods("Old Pods", 0x2014, 50, 50, 1800),
        pods("Case Only", 0x2014, std::nullopt, std::nullopt, 0), chargingCase};

    const QList<DeviceLevel> levels = DeviceWatch::makeLevels(devices, readings, kNow);
    EXPECT_EQ(idsOf(levels), (QStringList{"z", "w", "pad", "pod", "c", "airpods:A Pods", "airpods:B Pods",
                                          "airpods:C Pods"}));
    ASSERT_EQ(levels.size(), 8);
    const QList<DeviceLevel> expected = {
        {"z", "Zed’s iPhone", DeviceLevel::Kind::iPhone, "iphone.gen3", 40, false, kNow.addingSeconds(-1799)},
        {"w", "Anything", DeviceLevel::Kind::watch, "applewatch.watchface", 70, false, kNow},
        {"pad", "Ivo’s iPad", DeviceLevel::Kind::iPad, "ipad.gen2", 80, false, kNow},
        {"pod", "Music", DeviceLevel::Kind::iPhone, "ipodtouch", 90, false, kNow},
        {"c", "Charging Phone", DeviceLevel::Kind::iPhone, "iphone.gen3", 30, true, kNow},
        {"airpods:A Pods", "A Pods", DeviceLevel::Kind::airPods, "airpods.pro", 40, false, kNow},
        {"airpods:B Pods", "B Pods", DeviceLevel::Kind::airPods, "airpodsmax", 60, true,
         kNow.addingSeconds(-10)},
        {"airpods:C Pods", "C Pods", DeviceLevel::Kind::airPods, "airpods", 35, false,
         kNow.addingSeconds(-1799)}};
    EXPECT_EQ(levels, expected) << "a charging case and a case level never make the pair's level";
}

TEST(DeviceWatch, TimedWindowsAreSpacedAndNeverInLowPowerModeOrWithTheDisplayAsleep) {
    struct Case {
        const char* name;
        std::optional<Date> lastWindow;
        bool lowPower, displayAsleep, due;
    } const cases[] = {
        {"first window", std::nullopt, false, false, true},
        {"119 s after the last", kNow.addingSeconds(-119), false, false, false},
        {"120 s after the last", kNow.addingSeconds(-120), false, false, true},
        {"Low Power Mode", std::nullopt, true, false, false},
        {"display asleep", kNow.addingSeconds(-600), false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceWatch::timedWindowDue(kNow, c.lastWindow, c.lowPower, c.displayAsleep), c.due)
            << c.name;
    }
}

TEST(DeviceWatch, ScanRestartsAtMostEveryTenSeconds) {
    EXPECT_TRUE(DeviceWatch::scanRestartDue(kNow, std::nullopt));
    EXPECT_FALSE(DeviceWatch::scanRestartDue(kNow, kNow.addingSeconds(-9)));
    EXPECT_TRUE(DeviceWatch::scanRestartDue(kNow, kNow.addingSeconds(-10)));
}

TEST(DeviceWatch, IOSReReadsOnlyWhenNeededAndSpaced) {
    EXPECT_TRUE(DeviceWatch::needsBackgroundReads(true, true, true, false));
    EXPECT_FALSE(DeviceWatch::needsBackgroundReads(true, false, true, false));
    EXPECT_FALSE(DeviceWatch::needsBackgroundReads(false, true, true, false)) << "alerts not bound";
    EXPECT_TRUE(DeviceWatch::needsBackgroundReads(true, true, false, true)) << "a medium widget";

    struct Case {
        const char* name;
        std::optional<Date> last;
        bool needed, hasDevices, devicesTab, due;
    } const cases[] = {
        {"first", std::nullopt, true, true, false, true},
        {"299 s after", kNow.addingSeconds(-299), true, true, false, false},
        {"300 s after", kNow.addingSeconds(-300), true, true, false, true},
        {"nothing needs them", std::nullopt, false, true, false, false},
        {"no device", std::nullopt, true, false, false, false},
        {"the Devices tab reads them itself", std::nullopt, true, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceWatch::backgroundReadDue(kNow, c.last, c.needed, c.hasDevices, c.devicesTab), c.due)
            << c.name;
    }
    EXPECT_FALSE(DeviceWatch::panelOpenReadDue(kNow, kNow.addingSeconds(-59), true));
    EXPECT_TRUE(DeviceWatch::panelOpenReadDue(kNow, kNow.addingSeconds(-60), true));
    EXPECT_FALSE(DeviceWatch::panelOpenReadDue(kNow, std::nullopt, false));
}

// A settings suite of the test's own, emptied before and after.
class WarnLevelStore : public ::testing::Test {
protected:
    void SetUp() override { defaults.removePersistentDomain(); }
    void TearDown() override { defaults.removePersistentDomain(); }
    Defaults defaults = Defaults::suite("test.devicewatch.warnat");
};

TEST_F(WarnLevelStore, OnlyADictionaryOfWholeNumbersIsRead) {
    struct Case {
        const char* name;
        std::function<void(Defaults&)> store;
        QHash<QString, qint64> thresholds;
    } const cases[] = {
        {"missing", [](Defaults&) {}, {}},
        {"not a dictionary", [](Defaults& d) { d.setInteger(DeviceWatch::kWarnAtKey, 30); }, {}},
        {"whole numbers",
         [](Defaults& d) {
             d.setDictionary(DeviceWatch::kWarnAtKey,
                             {{"U1", qint64(0)}, {"airpods:P", qint64(50)}, {"w", 40.0}});
         },
         {{"U1", 0}, {"airpods:P", 50}, {"w", 40}}},
        {"one text among them",
         [](Defaults& d) {
             d.setDictionary(DeviceWatch::kWarnAtKey, {{"U1", qint64(30)}, {"U2", "30"}});
         },
         {}},
        {"one fraction among them",
         [](Defaults& d) {
             d.setDictionary(DeviceWatch::kWarnAtKey, {{"U1", qint64(30)}, {"U2", 30.5}});
         },
         {}},
    };
    for (const Case& c : cases) {
        defaults.removePersistentDomain();
        c.store(defaults);
        const DeviceWatch watch(defaults);
        EXPECT_EQ(watch.thresholds(), c.thresholds) << c.name;
        EXPECT_EQ(watch.threshold("unknown"), 20) << c.name;
    }
}

TEST_F(WarnLevelStore, SettingALevelWritesEveryLevelThenCallsBack) {
    defaults.setDictionary(DeviceWatch::kWarnAtKey, {{"U1", qint64(0)}});
    DeviceWatch watch(defaults);
    std::optional<QVariantMap> storedWhenCalled;
    int calls = 0;
    watch.onThresholdChanged = [&] {
        ++calls;
        storedWhenCalled = defaults.dictionary(DeviceWatch::kWarnAtKey);
    };

    EXPECT_EQ(watch.threshold("airpods:P"), 20);
    watch.setThreshold(50, "airpods:P");
    EXPECT_EQ(watch.threshold("airpods:P"), 50);
    EXPECT_EQ(watch.threshold("U1"), 0);
    EXPECT_EQ(calls, 1);
    const QVariantMap whole{{"U1", QVariant::fromValue<qint64>(0)},
                            {"airpods:P", QVariant::fromValue<qint64>(50)}};
    EXPECT_EQ(storedWhenCalled, whole) << "written before the callback runs";

    watch.setThreshold(-7, "U1");
    EXPECT_EQ(DeviceWatch(defaults).threshold("U1"), -7) << "any integer is kept unchanged";
    EXPECT_EQ(calls, 2);
}

}  // namespace
