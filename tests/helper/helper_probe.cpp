// A client of the helper for the socket tests. It connects to SOCKET and either holds the
// connection open saying nothing (--hold, until killed), or sends each LINE followed by a newline,
// ends its side of the stream and copies every byte it receives to standard output until the
// helper closes.
//   helper_probe SOCKET --hold
//   helper_probe SOCKET [LINE…]
// Exit status: 0 when the helper closed, 2 when the connection failed, 3 after 10 s of waiting.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kWaitMilliseconds = 10000;

int connectTo(const char* path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (descriptor < 0 || std::strlen(path) >= sizeof address.sun_path) return -1;
    std::strcpy(address.sun_path, path);
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    return descriptor;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    const int descriptor = connectTo(argv[1]);
    if (descriptor < 0) return 2;
    if (argc == 3 && std::string(argv[2]) == "--hold") {
        std::puts("connected");
        std::fflush(stdout);
        char byte;
        while (::read(descriptor, &byte, 1) > 0) {
        }
        return 0;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string line = std::string(argv[i]) + "\n";
        // A refused client finds the socket closed: sending fails, and only what arrives counts.
        ::send(descriptor, line.data(), line.size(), MSG_NOSIGNAL);
    }
    ::shutdown(descriptor, SHUT_WR);
    char buffer[4096];
    for (;;) {
        pollfd readable{descriptor, POLLIN, 0};
        if (::poll(&readable, 1, kWaitMilliseconds) <= 0) return 3;
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;  // closed, or reset by a helper that closed with bytes unread
        std::fwrite(buffer, 1, static_cast<std::size_t>(count), stdout);
    }
    std::fflush(stdout);
    return 0;
}
