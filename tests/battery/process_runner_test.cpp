#include "battery/process_runner.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include <sys/types.h>

namespace {

// Runs on the linux backend (the tests never set KESTRIN_PLATFORM), so these are real children.

TEST(ProcessRunnerTest, ReturnsTheWholeOutput) {
    auto small = runProcess("/bin/sh", {"-c", "printf 'one\\ntwo'"}, 5);
    ASSERT_TRUE(small);
    EXPECT_EQ(*small, QByteArray("one\ntwo"));

    // Far more than a pipe buffer holds: the runner must drain while the child writes.
    auto large = runProcess("/bin/sh", {"-c", "head -c 1000000 /dev/zero"}, 10);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->size(), 1000000);

    auto arguments = runProcess("/bin/echo", {"a b", "$HOME", "'c'"}, 5);
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, QByteArray("a b $HOME 'c'\n")) << "arguments pass as they are, without a shell";
}

TEST(ProcessRunnerTest, ErrorOutputIsNotCapturedAndStatusIsIgnored) {
    auto output = runProcess("/bin/sh", {"-c", "echo oops >&2; exit 1"}, 5);
    ASSERT_TRUE(output) << "a failing command still answers";
    EXPECT_TRUE(output->isEmpty());
}

TEST(ProcessRunnerTest, MissingExecutableGivesNothingAtOnce) {
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(runProcess("/nonexistent/tool", {}, 5));
    EXPECT_FALSE(runProcess("/etc/hostname", {}, 5)) << "not executable";
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(ProcessRunnerTest, TimeOutLeavesNoChildBehind) {
    QTemporaryDir scratch;
    const QString pidFile = scratch.path() + "/pid";
    // The child records its pid, ignores the polite request to stop, and would sleep for a minute.
    const QString script =
        QString("echo $$ > '%1'; trap '' TERM; echo started; sleep 60 & wait").arg(pidFile);
    QElapsedTimer timer;
    timer.start();
    auto output = runProcess("/bin/sh", {"-c", script}, 0.5);
    const qint64 elapsed = timer.elapsed();
    EXPECT_FALSE(output) << "a time-out gives nothing, whatever was read";
    EXPECT_LT(elapsed, 5000) << "the limit plus the grace second, not the child's minute";

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = file.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    // Killed and reaped: the pid no longer names a process, not even a zombie.
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_FALSE(QFile::exists(QString("/proc/%1").arg(pid)));
}

}  // namespace
