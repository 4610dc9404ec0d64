/*
 * Checks the choice of the busiest process from two readings, and how a reading is taken from a
 * fake /proc.
 */
#include "platform/linux/linux_top_process.h"

#include "fake_proc.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(LinuxTopProcess, TheBusiestIsTheOneThatUsedMostBetweenTheReadings) {
    using Readings = LinuxTopProcess::Readings;
    // By process id the ticks grow by 10, 80, 490 and 80. Process 3 is passed over because its
    // second field went from 60 to 99, which marks a different process under the same id, and
    // process 5 because it has no earlier reading. Of the two left at 80, the lower id is
    // expected.
    const Readings before = {{1, {"old-hog", 5, 900000}},
                             {2, {"compiler", 50, 100}},
                             {3, {"reused", 60, 10}},
                             {4, {"tie", 70, 10}}};
    const Readings after = {{1, {"old-hog", 5, 900010}},
                            {2, {"compiler", 50, 180}},
                            {3, {"reused-new", 99, 500}},
                            {4, {"tie", 70, 90}},
                            {5, {"newcomer", 100, 800}}};
    EXPECT_EQ(LinuxTopProcess::busiest(before, after), "compiler");
    EXPECT_FALSE(LinuxTopProcess::busiest(before, before).has_value());
}

TEST(LinuxTopProcess, ReadsUserProcessesButNotKernelThreads) {
    FakeProc fake;
    fake.add({10, "firefox", 1000, "/", 5, 700});
    fake.add({11, "kworker/0:1", 0, "/", 1, 9000, {}, 0, FakeProc::kKernelThreadFlag});
    // A name may hold ") " and words like fields: it ends at the last ')'.
    fake.add({12, "a) S 1 2 (b)", 1000, "/", 5, 300});
    const LinuxTopProcess::Readings readings =
        LinuxTopProcess(fake.proc(), std::chrono::milliseconds(0)).read();
    // The kernel thread is left out although its 9000 ticks are the most.
    ASSERT_EQ(readings.size(), 2);
    EXPECT_EQ(readings.value(10).name, "firefox");
    EXPECT_EQ(readings.value(10).cpuTicks, 700u);
    EXPECT_EQ(readings.value(12).name, "a) S 1 2 (b)");
    EXPECT_EQ(readings.value(12).cpuTicks, 300u);
}

}  // namespace
