/*
 * Parses the two activation variables strictly and yields a descriptor number without touching the
 * descriptor itself. A separate check then asks the kernel for that descriptor's family, type and
 * listening state, so it belongs after the parse and before the first accept.
 */
#include "helper/socket_activation.h"

#include <sys/socket.h>

#include <charconv>
#include <cstring>

namespace SocketActivation {

namespace {

// A decimal number and nothing else.
std::optional<long> decimal(const char* text) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    const char* end = text + std::strlen(text);
    long value = 0;
    // from_chars skips no blanks and takes no plus sign, so " 3" and "+3" fail at once, "3x" stops
    // short of the end, and an overflowing number sets the error.
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

bool socketOption(int descriptor, int option, int wanted) {
    int value = 0;
    socklen_t length = sizeof value;
    return ::getsockopt(descriptor, SOL_SOCKET, option, &value, &length) == 0 && value == wanted;
}

}  // namespace

std::optional<int> passedDescriptor(const char* listenPid, const char* listenFds, pid_t self) {
    const auto pid = decimal(listenPid);
    const auto count = decimal(listenFds);
    if (!pid || !count || *pid != self || *count < 1) return std::nullopt;
    return kFirstDescriptor;
}

bool isListeningUnixStream(int descriptor) {
    return socketOption(descriptor, SO_DOMAIN, AF_UNIX) && socketOption(descriptor, SO_TYPE, SOCK_STREAM) &&
           socketOption(descriptor, SO_ACCEPTCONN, 1);
}

}  // namespace SocketActivation
