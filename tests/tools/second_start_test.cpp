#include "platform/single_instance.h"
#include "program_in_home.h"

#include <gtest/gtest.h>

namespace {

// A second start steps aside for the running program. Asked for a test alert or a walkthrough, it
// says so where the user typed the command instead of ending as if it had shown something.
TEST(SecondStart, ATestSwitchSaysTheRunningProgramHoldsTheLock) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir().mkpath(home.filePath("runtime"));
    const SingleInstance::Acquired running = SingleInstance::acquire(home.filePath("runtime"));
    ASSERT_EQ(running.outcome, SingleInstance::Outcome::First);

    const struct {
        const char* name;
        QStringList arguments;
        int status;
        bool explains;
    } cases[] = {
        {"a plain start", {}, 0, false},
        {"a test alert", {"--testalert", "low"}, 1, true},
        {"the sticky walkthrough", {"--teststicky"}, 1, true},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgramInHome(home, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.errors.toStdString();
        EXPECT_EQ(run.errors.contains("holds the lock"), c.explains) << c.name << ": " << run.errors.toStdString();
    }
}

}  // namespace
