#include "helper/peer_rule.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace {

using PeerRule::FileIdentity;

std::string thisExecutable() {
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

// The pid of a process that has ended and been reaped.
pid_t vanishedPid() {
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

}  // namespace
