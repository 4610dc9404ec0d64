/*
 * Checks the two steps of taking over a socket opened by another process: reading the passed pid
 * and count as text, then finding out what a descriptor really is. The first needs no real
 * descriptors; the second works on live sockets and a pipe.
 */
#include "helper/socket_activation.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace {

TEST(SocketActivation, TakesDescriptorThreeOnlyWhenActivatedForThisProcess) {
    const pid_t self = 4242;
    // A count of 2 still yields 3, the first passed descriptor. Missing, empty or partly numeric
    // text gives no descriptor, so the leading digits of "4242x" are not enough.
    const struct {
        const char* name;
        const char* pid;
        const char* fds;
        std::optional<int> descriptor;
    } cases[] = {
        {"one socket", "4242", "1", 3},
        {"two sockets", "4242", "2", 3},
        {"meant for another process", "4243", "1", std::nullopt},
        {"no sockets", "4242", "0", std::nullopt},
        {"no pid", nullptr, "1", std::nullopt},
        {"no count", "4242", nullptr, std::nullopt},
        {"empty pid", "", "1", std::nullopt},
        {"pid with junk", "4242x", "1", std::nullopt},
        {"negative count", "4242", "-1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SocketActivation::passedDescriptor(c.pid, c.fds, self), c.descriptor) << c.name;
}

TEST(SocketActivation, AcceptsOnlyAListeningUnixStreamSocket) {
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;  // an abstract address: nothing on disk
    // Writing from the second byte leaves the first one zero, which is what makes the address
    // abstract on Linux.
    std::strcpy(address.sun_path + 1, "kestrin-activation-test");
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 1), 0);
    // Same family and type as the first socket, so the missing bind and listen calls are what set
    // it apart.
    const int unbound = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const int datagram = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);

    EXPECT_TRUE(SocketActivation::isListeningUnixStream(listening));
    EXPECT_FALSE(SocketActivation::isListeningUnixStream(unbound));
    EXPECT_FALSE(SocketActivation::isListeningUnixStream(datagram));
    EXPECT_FALSE(SocketActivation::isListeningUnixStream(pipeEnds[0]));
    EXPECT_FALSE(SocketActivation::isListeningUnixStream(-1));
    for (const int descriptor : {listening, unbound, datagram, pipeEnds[0], pipeEnds[1]}) ::close(descriptor);
}

}  // namespace
