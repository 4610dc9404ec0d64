/*
 * Runs SingleInstance against real lock files and Unix sockets, with a temporary folder for each
 * test. The instance under test is served by the test's own thread, so a request can be answered
 * only while that thread keeps its event loop turning. A second start therefore runs on another
 * thread while the first one waits in small steps. The later tests load the instance with silent
 * clients, or take away its free descriptors, and then check that a real request still gets
 * through.
 */
#include "platform/single_instance.h"
#include "event_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Asks from another thread, as a second start would, while this thread serves.
bool askWhileServing(const QString& folder) {
    // The launch policy matters: a deferred task would not start until get(), and the zero-length
    // wait below would never report it ready.
    auto asked = std::async(std::launch::async, [folder] { return SingleInstance::askRunningToShow(folder, 4000); });
    // Polls without blocking. Calling get() straight away would stop this thread, the one that has
    // to answer the request.
    waitFor([&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return asked.get();
}

// A client that connects and never says anything; nothing when no descriptor or connection is had.
int idleConnection(const QString& folder) {
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(SingleInstance::kSocketName));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed above, so copying size() bytes leaves the path ended by a zero byte,
    // as long as it is shorter than sun_path.
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    // A non-blocking connect to a Unix socket succeeds or fails at once. A full backlog is a
    // failure here, so callers must expect -1.
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

int openDescriptors() {
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

TEST(SingleInstance, ALockLeftByAProcessThatEndedDoesNotCount) {
    QTemporaryDir folder;
    const pid_t ended = ::fork();
    // _exit skips the exit handlers and buffers the child copied from the test program.
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    // waitpid has collected the child, so its number no longer names even a zombie when the lock
    // is written.
    QFile lock(QDir(folder.path()).filePath(SingleInstance::kLockName));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The host name is this machine's own, because a process number means something only on the
    // machine that gave it.
    lock.write(QByteArray::number(ended) + "\nkestrin\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    // Closing flushes the buffered text, so acquire() finds the complete lock on disk.
    lock.close();

    const SingleInstance::Acquired first = SingleInstance::acquire(folder.path());
    EXPECT_EQ(first.outcome, SingleInstance::Outcome::First);
    ASSERT_TRUE(first.instance);
    EXPECT_TRUE(first.instance->isListening());
}

TEST(SingleInstance, ASecondStartAsksTheFirstToShowAndStepsAside) {
    QTemporaryDir folder;
    const SingleInstance::Acquired first = SingleInstance::acquire(folder.path());
    ASSERT_EQ(first.outcome, SingleInstance::Outcome::First);
    int shows = 0;
    QObject::connect(first.instance.get(), &SingleInstance::showRequested, [&shows] { ++shows; });

    // Capturing the folder by reference holds because get() below ends the task before the folder
    // is removed.
    auto second = std::async(std::launch::async, [&] { return SingleInstance::acquire(folder.path()).outcome; });
    waitFor([&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_EQ(second.get(), SingleInstance::Outcome::AnotherRuns);
    // The losing acquire() has already asked the first instance to show; the explicit request
    // below makes the count 2.
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(askWhileServing(folder.path()));
    EXPECT_EQ(shows, 2);
}

TEST(SingleInstance, AFloodOfIdleConnectionsNeitherBlocksNorEndsIt) {
    QTemporaryDir folder;
    const SingleInstance::Acquired first = SingleInstance::acquire(folder.path());
    ASSERT_EQ(first.outcome, SingleInstance::Outcome::First);
    SingleInstance& instance = *first.instance;

    std::vector<int> flood;
    for (int i = 0; i < 200; ++i) {
        if (const int client = idleConnection(folder.path()); client >= 0) flood.push_back(client);
        // Turning the loop on every tenth attempt, 20 times in all, lets the instance accept
        // clients between bursts.
        if (i % 10 == 0) QCoreApplication::processEvents();
    }
    runEventLoopFor(200);
    EXPECT_LE(instance.connectionsServed(), SingleInstance::kMostConnectionsServed);
    EXPECT_TRUE(askWhileServing(folder.path())) << "a real start still gets through";
    // The test still holds its ends of the connections, so the count can reach 0 only if the
    // instance closes them itself. That is why the clients are closed after this wait.
    EXPECT_TRUE(waitFor([&] { return instance.connectionsServed() == 0; },
                        2 * SingleInstance::kRequestTimeoutMilliseconds))
        << "connections that say nothing are closed";
    for (const int client : flood) ::close(client);
}

TEST(SingleInstance, RunningOutOfDescriptorsKeepsTheSocket) {
#ifdef KESTRIN_SANITIZED
    // The undefined-behaviour checker misreports once the process has no descriptor left, so the
    // checking build cannot run this test.
    GTEST_SKIP() << "the checking build's undefined-behaviour checker misreports without free descriptors";
#endif
    QTemporaryDir folder;
    const SingleInstance::Acquired first = SingleInstance::acquire(folder.path());
    ASSERT_EQ(first.outcome, SingleInstance::Outcome::First);
    SingleInstance& instance = *first.instance;

    // With the process out of descriptors, accepting waits; the socket stays.
    rlimit previous{};
    ::getrlimit(RLIMIT_NOFILE, &previous);
    rlimit tight = previous;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    tight.rlim_cur = static_cast<rlim_t>(openDescriptors() + 4);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> clients;
    // Both ends of a connection belong to this process and draw on the same limit, so some of the
    // eight attempts may yield no client.
    for (int i = 0; i < 8; ++i) {
        if (const int client = idleConnection(folder.path()); client >= 0) clients.push_back(client);
    }
    runEventLoopFor(300);
    EXPECT_TRUE(instance.isListening());
    for (const int client : clients) ::close(client);
    ::setrlimit(RLIMIT_NOFILE, &previous);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder.path()).filePath(SingleInstance::kSocketName)));
    EXPECT_TRUE(askWhileServing(folder.path())) << "served again once descriptors are back";
}

}  // namespace
