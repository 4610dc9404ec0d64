/*
 * Checks who may be served over a Unix socket: a connecting process must have the same uid as the
 * server and run the allowed executable. The decision and the reading of the allowed path are
 * tried with plain tables. The lookups behind them run against live and ended processes, and
 * against a made-up proc folder that the test fills itself. The last test joins these parts over
 * real sockets, where the order of connect, exit, reap and accept decides what is left of the
 * peer.
 */
#include "helper/peer_rule.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <optional>
#include <string>

namespace {

using PeerRule::FileIdentity;

std::string thisExecutable() {
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

// The pid of a process that has ended and been reaped.
pid_t vanishedPid() {
    // The child leaves through _exit so that it runs none of the test program's exit handlers and
    // flushes no output buffer copied from the parent. Waiting for it matters too: an unreaped
    // child stays in the process table and keeps its pid.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(PeerRule, ServesOnlyItsOwnUserRunningTheAllowedExecutable) {
    const uid_t own = 1000;
    const FileIdentity client{8, 1234};
    const FileIdentity other{8, 4321};
    const FileIdentity otherDevice{9, 1234};
    // An empty optional stands for an identity that could not be found. The last row needs more
    // than a comparison of the two: empty optionals are equal to one another, so a bare == would
    // serve an unknown peer when no client is allowed.
    const struct {
        const char* name;
        uid_t peerUid;
        std::optional<FileIdentity> peer;
        std::optional<FileIdentity> allowed;
        bool served;
    } cases[] = {
        {"own uid, allowed executable", own, client, client, true},
        {"another uid, allowed executable", 1001, client, client, false},
        {"root, allowed executable", 0, client, client, false},
        {"own uid, another executable", own, other, client, false},
        {"own uid, same inode on another device", own, otherDevice, client, false},
        {"vanished process", own, std::nullopt, client, false},
        {"no allowed executable", own, client, std::nullopt, false},
        {"neither", own, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeerRule::serves(c.peerUid, own, c.peer, c.allowed), c.served) << c.name;
}

TEST(PeerRule, OnlyAnAbsolutePathNamesTheAllowedClient) {
    const struct {
        const char* name;
        const char* value;
        std::optional<std::string> path;
    } cases[] = {
        {"unset", nullptr, std::nullopt},
        {"empty", "", std::nullopt},
        {"relative", "kestrin", std::nullopt},
        {"relative to here", "./bin/kestrin", std::nullopt},
        {"absolute", "/usr/bin/kestrin", "/usr/bin/kestrin"},
    };
    for (const auto& c : cases) EXPECT_EQ(PeerRule::allowedClientPath(c.value), c.path) << c.name;
}

// The rule on real processes and files, as the helper applies it on accept.
TEST(PeerRule, ComparesTheRunningExecutableByIdentity) {
    const auto self = PeerRule::executableOf(::getpid());
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self, PeerRule::fileIdentity(thisExecutable()));
    EXPECT_NE(self, PeerRule::fileIdentity("/bin/sh"));
    EXPECT_EQ(PeerRule::executableOf(vanishedPid()), std::nullopt);
    EXPECT_EQ(PeerRule::executableOf(0), std::nullopt) << "a peer in another pid namespace";
    EXPECT_EQ(PeerRule::fileIdentity("/nonexistent/kestrin"), std::nullopt);
}

TEST(PeerRule, TheStartTimeIsField22CountedAfterTheNamesLastParenthesis) {
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    // A failed ASSERT_TRUE leaves just the lambda, which must return nothing for that. The file
    // closes as the lambda ends, so the line is written out before startTicks reads it.
    const auto stat = [&proc](int pid, const QByteArray& line) {
        QDir(proc.path()).mkpath(QString::number(pid));
        QFile file(proc.filePath(QString("%1/stat").arg(pid)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(line);
    };
    // The pid and the name are fields 1 and 2, so the S is field 3 and 98765 is field 22. In the
    // second line, counting from the first closing parenthesis would make the 20 field 22 instead.
    const QByteArray fields = " S 1 2 2 0 -1 4194560 10 0 0 0 5 6 0 0 20 0 1 0 98765 1000 100 0\n";
    stat(1, "1 (plain)" + fields);
    stat(2, "2 (a) S 1 2 (b)" + fields);
    stat(3, "3 (cut) S 1 2 2 0 -1\n");
    stat(4, "4 no name" + fields);
    const std::string root = QFile::encodeName(proc.path()).toStdString();
    const struct {
        const char* name;
        pid_t pid;
        std::optional<unsigned long long> ticks;
    } cases[] = {
        {"a plain name", 1, 98765},
        {"a name holding \") S\"", 2, 98765},
        {"a line cut short", 3, std::nullopt},
        {"no name", 4, std::nullopt},
        {"no process", 5, std::nullopt},
        {"pid 0", 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PeerRule::startTicks(c.pid, root), c.ticks) << c.name;
}

// A connection whose peer is this very process, and one whose peer ended before it was pinned.
TEST(PeerRule, PinsTheConnectingProcessWhileItLives) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const auto self = PeerRule::Peer::pin(pair[0]);
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->pid(), ::getpid());
    EXPECT_EQ(self->uid(), ::getuid());
    // Wrapping the pinned value in an optional lets a failed lookup on the right show as a
    // mismatch, with nothing dereferenced.
    EXPECT_EQ(std::optional(self->atConnect().executable), PeerRule::fileIdentity(thisExecutable()));
    EXPECT_EQ(std::optional(self->atConnect().startTicks), PeerRule::startTicks(::getpid()));
    EXPECT_TRUE(self->isUnchanged());
    ::close(pair[0]);
    ::close(pair[1]);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath("socket"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // strcpy also writes the terminating zero, so the path must be strictly shorter than sun_path.
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.constData());
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 1), 0);
    // The listen queue lets connect succeed before accept is called, so the child can connect,
    // exit and be reaped while its connection still waits.
    const pid_t child = ::fork();
    if (child == 0) {
        const int connection = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::_exit(::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Had the child failed to connect, nothing would be queued and the blocking accept4 below
    // would hang the test.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const int accepted = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    EXPECT_FALSE(PeerRule::Peer::pin(accepted).has_value()) << "the peer had ended";
    ::close(accepted);
    ::close(listening);
}

}  // namespace
