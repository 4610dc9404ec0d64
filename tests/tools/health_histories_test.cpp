#include "test_support.h"
#include "tools/selftest/health_histories.h"

#include <gtest/gtest.h>

namespace {

TEST(HealthHistoriesTest, LinearValuesEndExactlyOnTheLastValue) {
    EXPECT_TRUE(SelfTest::linearValues(0, 1, 2).isEmpty());
    EXPECT_EQ(SelfTest::linearValues(1, 87, 79), QList<double>{79});
    EXPECT_EQ(SelfTest::linearValues(3, 90, 89), (QList<double>{90, 89.5, 89}));
    const QList<double> fall = SelfTest::linearValues(108, 87, 79);
    EXPECT_EQ(fall.size(), 108);
    EXPECT_EQ(fall.first(), 87);
    EXPECT_EQ(fall.last(), 79);
}

TEST(HealthHistoriesTest, ReplacedBatteryCyclesRestartAtSample100) {
    EXPECT_EQ(SelfTest::replacedBatteryCycles(0), 600);
    EXPECT_EQ(SelfTest::replacedBatteryCycles(99), 798);
    EXPECT_EQ(SelfTest::replacedBatteryCycles(100), 0);
    EXPECT_EQ(SelfTest::replacedBatteryCycles(102), 2);
}

}  // namespace
