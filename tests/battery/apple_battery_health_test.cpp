/*
 * Checks how a battery health percentage is pulled out of system profiler JSON, when it is due to
 * be read again, and how one AppleBatteryHealth object runs that read and caches the result. The
 * text and JSON rules are tables of named cases that need no object. The instance tests hand the
 * object a closure in place of the profiler and a manual clock, start a read with refreshIfDue,
 * and wait until inFlight turns false before looking at the figure, the stored settings and the
 * run count.
 */
#include "battery/apple_battery_health.h"
#include "event_wait.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>

namespace {

// ----- percentFromDigits -----

TEST(PercentFromDigits, ReadsDigitsOfAnyScriptAndSkipsTheRest) {
    struct Case {
        const char* name;
        QString text;
        qint64 minimum, maximum;
        std::optional<qint64> expected;
    };
    const QString nbsp(QChar(0x00A0));
    // The bounds are inclusive: 0% fails from 1 but passes from 0, and 100% passes up to 100. The
    // four-digit case sets its maximum to 10000, so 1000 lies in range and is refused for its
    // length alone.
    const Case cases[] = {
        {"profiler form", "98" + nbsp + "%", 1, 100, 98},
        {"percent first", "%98", 1, 100, 98},
        {"plain", "87%", 1, 100, 87},
        {"hundred", "100%", 1, 100, 100},
        {"zero refused in 1-100", "0%", 1, 100, std::nullopt},
        {"zero accepted in 0-100", "0%", 0, 100, 0},
        {"four digits", "1000", 0, 10000, std::nullopt},
        {"above the range", "101 %", 1, 100, std::nullopt},
        {"no digits", "full", 1, 100, std::nullopt},
        {"empty", "", 1, 100, std::nullopt},
        {"spaced digits", "8 7 %", 1, 100, 87},
        {"Arabic-Indic", QString::fromUtf8("٨٧٪"), 1, 100, 87},
        {"Extended Arabic-Indic", QString::fromUtf8("۹۸٪"), 1, 100, 98},
        {"Devanagari", QString::fromUtf8("९१%"), 1, 100, 91},
        {"fullwidth", QString::fromUtf8("８５％"), 1, 100, 85},
        {"a digit with a combining mark is one character, not a digit", QString::fromUtf8("9\u03018"), 1, 100,
         8},
        {"signs are skipped", "-42", 1, 100, 42},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentFromDigits(c.text, c.minimum, c.maximum), c.expected) << c.name;
    }
}

// ----- parseMaximumCapacity -----

QByteArray document(const QJsonArray& elements) {
    return QJsonDocument(QJsonObject{{"SPPowerDataType", elements}}).toJson();
}

QJsonObject battery(const QJsonValue& capacity) {
    QJsonObject health{{"sppower_battery_cycle_count", 208}};
    // Passing QJsonValue::Undefined leaves the key out altogether, which is how the case without a
    // figure is built.
    if (!capacity.isUndefined()) health.insert("sppower_battery_health_maximum_capacity", capacity);
    return {{"_name", "spbattery_information"}, {"sppower_battery_health_info", health}};
}

TEST(ParseMaximumCapacity, FirstElementWithAUsableFigure) {
    struct Case {
        const char* name;
        QByteArray output;
        std::optional<qint64> expected;
    };
    // An element without a usable figure is passed over for the next one, but a list holding
    // anything other than objects gives nothing, even when a good 90% comes first.
    const Case cases[] = {
        {"profiler form", document({battery(QString("98") + QChar(0x00A0) + "%")}), 98},
        {"second element", document({QJsonObject{{"_name", "x"}}, battery("91%")}), 91},
        {"unusable first figure", document({battery("0%"), battery("88%")}), 88},
        {"figure not a text", document({battery(87)}), std::nullopt},
        {"no figure", document({battery(QJsonValue::Undefined)}), std::nullopt},
        {"not JSON", "not json", std::nullopt},
        {"top level a list", "[1, 2]", std::nullopt},
        {"list not an array", R"({"SPPowerDataType": {}})", std::nullopt},
        {"an element not an object", document({battery("90%"), 5}), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppleBatteryHealth::parseMaximumCapacity(c.output), c.expected) << c.name;
    }
}

// ----- the six-hour rule -----

TEST(AppleBatteryHealthRule, DueEverySixHours) {
    const Date now{1000000};
    EXPECT_TRUE(AppleBatteryHealth::isDue(std::nullopt, now));
    // Six hours are 21600 s, and the limit itself counts as due, while one second less does not.
    EXPECT_TRUE(AppleBatteryHealth::isDue(now.addingSeconds(-21600), now));
    EXPECT_FALSE(AppleBatteryHealth::isDue(now.addingSeconds(-21599), now));
    EXPECT_FALSE(AppleBatteryHealth::isDue(now.addingSeconds(-5 * 3600), now));
    EXPECT_FALSE(AppleBatteryHealth::isDue(now.addingSeconds(3600), now));  // stamped in the future
}

// ----- the instance -----

// Each test gets its own settings folder, so nothing touches the user's.
class AppleBatteryHealthInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        previous_ = qgetenv("XDG_CONFIG_HOME");
        // Set before Defaults::suite opens the settings, so that they land in the temporary
        // folder.
        qputenv("XDG_CONFIG_HOME", folder_.path().toUtf8());
        defaults_.emplace(Defaults::suite("test.applehealth"));
    }
    void TearDown() override {
        // The stored settings are removed while the variable still points at the temporary folder.
        defaults_->removePersistentDomain();
        qputenv("XDG_CONFIG_HOME", previous_);
    }

    std::unique_ptr<AppleBatteryHealth> make(std::optional<QByteArray> output) {
        // The closure stands in for the profiler and hands back the same output at each run. It
        // keeps a pointer to the fixture for the count, so the object must not outlive the test.
        return std::make_unique<AppleBatteryHealth>(*defaults_, clock_, [this, output] {
            ++runs_;
            return output;
        });
    }

    QTemporaryDir folder_;
    QByteArray previous_;
    std::optional<Defaults> defaults_;
    ManualClock clock_{Date{700000000}};
    // Atomic, so the count holds even when the closure runs on another thread.
    std::atomic<int> runs_{0};
};

TEST_F(AppleBatteryHealthInstance, StartsFromTheCacheAndIgnoresImplausibleFigures) {
    defaults_->setInteger("appleMaxCapacityPercent", 91);
    defaults_->setDate("appleMaxCapacityReadAt", Date{123});
    auto health = make(std::nullopt);
    EXPECT_EQ(health->maximumCapacityPercent(), 91);
    EXPECT_EQ(health->readAt(), Date{123});
    EXPECT_FALSE(health->inFlight());

    // 101 lies just above the range a percentage can have, so the cached figure is dropped rather
    // than shown.
    defaults_->setInteger("appleMaxCapacityPercent", 101);
    defaults_->setInteger("appleMaxCapacityReadAt", 123);  // not a date
    health = make(std::nullopt);
    EXPECT_EQ(health->maximumCapacityPercent(), std::nullopt);
    EXPECT_EQ(health->readAt(), std::nullopt);
}

TEST_F(AppleBatteryHealthInstance, OneRunAtATimeAndTheFigureIsCached) {
    auto health = make(document({battery("87%")}));
    int updates = 0;
    health->onUpdate = [&updates] { ++updates; };
    health->refreshIfDue(clock_.now());
    EXPECT_TRUE(health->inFlight());
    // The second call comes while the first read is in flight and must not start another, which
    // the count of one run below confirms.
    health->refreshIfDue(clock_.now());
    // Moving the clock before the result is in tells the two possible stamps apart: readAt must be
    // 700000003, when the read ended, not 700000000, when it began.
    clock_.advance(3);
    ASSERT_TRUE(waitFor([&] { return !health->inFlight(); }));
    EXPECT_EQ(runs_, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(health->maximumCapacityPercent(), 87);
    EXPECT_EQ(health->readAt(), clock_.now());
    EXPECT_EQ(defaults_->integer("appleMaxCapacityPercent"), 87);
    EXPECT_EQ(defaults_->date("appleMaxCapacityReadAt"), clock_.now());

    // Not due again within six hours.
    clock_.advance(21599);
    health->refreshIfDue(clock_.now());
    EXPECT_FALSE(health->inFlight());

    // Due after six hours; the same figure stamps the time but is no update.
    clock_.advance(1);
    health->refreshIfDue(clock_.now());
    ASSERT_TRUE(waitFor([&] { return !health->inFlight(); }));
    EXPECT_EQ(runs_, 2);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(health->readAt(), clock_.now());
}

TEST_F(AppleBatteryHealthInstance, AFailedReadKeepsTheFigureAndStampsTheTime) {
    defaults_->setInteger("appleMaxCapacityPercent", 90);
    auto health = make(QByteArray("not json"));
    int updates = 0;
    health->onUpdate = [&updates] { ++updates; };
    health->refreshIfDue(clock_.now());
    ASSERT_TRUE(waitFor([&] { return !health->inFlight(); }));
    EXPECT_EQ(health->maximumCapacityPercent(), 90);
    EXPECT_EQ(health->readAt(), clock_.now());
    // The failure is stamped in the settings as well, so a broken profiler is asked again only
    // after six hours and not at each refresh.
    EXPECT_EQ(defaults_->date("appleMaxCapacityReadAt"), clock_.now());
    EXPECT_EQ(updates, 0);
}

TEST_F(AppleBatteryHealthInstance, ARelaunchWithinSixHoursDoesNotRunTheProfiler) {
    defaults_->setDate("appleMaxCapacityReadAt", clock_.now().addingSeconds(-5 * 3600));
    auto health = make(document({battery("87%")}));
    health->refreshIfDue(clock_.now());
    EXPECT_FALSE(health->inFlight());
    // Five hours plus one make the six at which the cached time falls due.
    clock_.advance(3600);
    health->refreshIfDue(clock_.now());
    ASSERT_TRUE(waitFor([&] { return !health->inFlight(); }));
    EXPECT_EQ(runs_, 1);
}

}  // namespace
