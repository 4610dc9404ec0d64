/*
 * Checks the made-up battery histories of the self-test and the reading of the stored one. The
 * first two tests compare computed numbers; the third writes real files into the user folder and
 * proves that reading neither creates, changes nor moves anything there.
 */
#include "battery/store_file.h"
#include "tools/selftest/health_histories.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(HealthHistoriesTest, LinearValuesEndExactlyOnTheLastValue) {
    EXPECT_TRUE(SelfTest::linearValues(0, 1, 2).isEmpty());
    EXPECT_EQ(SelfTest::linearValues(1, 87, 79), QList<double>{79});
    // Three values have two gaps, so the step is (89 - 90) / 2 = -0.5. A single value has no gap
    // to divide by and is the last value itself.
    EXPECT_EQ(SelfTest::linearValues(3, 90, 89), (QList<double>{90, 89.5, 89}));
    const QList<double> fall = SelfTest::linearValues(108, 87, 79);
    EXPECT_EQ(fall.size(), 108);
    EXPECT_EQ(fall.first(), 87);
    EXPECT_EQ(fall.last(), 79);
}

TEST(HealthHistoriesTest, ReplacedBatteryCyclesRestartAtSample100) {
    // Two cycles a sample from 600, so sample 99 has 600 + 2 * 99 = 798; from sample 100 on, one a
    // sample from 0.
    EXPECT_EQ(SelfTest::replacedBatteryCycles(0), 600);
    EXPECT_EQ(SelfTest::replacedBatteryCycles(99), 798);
    EXPECT_EQ(SelfTest::replacedBatteryCycles(100), 0);
    EXPECT_EQ(SelfTest::replacedBatteryCycles(102), 2);
}

TEST(HealthHistoriesTest, TheUsersHistoryIsReadWithoutTouchingIt) {
    const QString folder = StoreFile::userFolder();
    QDir(folder).removeRecursively();
    EXPECT_TRUE(SelfTest::userHistoryReadOnly().isEmpty());
    EXPECT_FALSE(QDir(folder).exists()) << "no folder made";

    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/history.json";
    auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The newer sample stands first in the file, so finding 91 in front proves that the reader
    // sorts by date.
    write(R"([{"date": 800000000, "healthPercent": 90, "cycleCount": 300, "maxCapacitymAh": 4500},
              {"date": 700000000, "healthPercent": 91, "cycleCount": 290, "maxCapacitymAh": 4550}])");
    const QList<HealthSample> samples = SelfTest::userHistoryReadOnly();
    ASSERT_EQ(samples.size(), 2);
    EXPECT_EQ(samples[0].healthPercent, 91) << "oldest first";

    const QByteArray damaged = "{ not a history";
    write(damaged);
    EXPECT_TRUE(SelfTest::userHistoryReadOnly().isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged) << "left in place, byte for byte";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"history.json"}) << "nothing set aside";
    QDir(folder).removeRecursively();
}

}  // namespace
