// A client of the helper for the socket tests. It connects to SOCKET and then:
//   helper_probe SOCKET --hold             holds the connection saying nothing, printing "connected",
//                                          then "closed" once the helper closes it;
//   helper_probe SOCKET --flood BYTES      sends BYTES bytes without a newline (as fast as the helper
//                                          takes them) and prints "sent <count>": how many it
//                                          could send before the helper closed;
//   helper_probe SOCKET --exec-race ALLOWED LINE…
//                                          forks a child that keeps the socket, and replaces itself
//                                          with ALLOWED (run as "--reap", waiting for the child);
//                                          the child waits until the exec is done, then talks as
//                                          below;
//   helper_probe SOCKET --exec-then-ask OTHER FIRST LINE…
//                                          sends FIRST and copies its reply line, so it is surely
//                                          served, then replaces itself with OTHER, which talks as
//                                          below with the other lines on the connection it keeps
//                                          ("--fd");
//   helper_probe --fd DESCRIPTOR [LINE…]   talks as below on a connection it was handed;
//   helper_probe SOCKET [LINE…]            sends each LINE followed by a newline, ends its side of
//                                          the stream and copies every byte it receives to
//                                          standard output until the helper closes.
//   helper_probe --reap                    waits for its children and exits with the last one's status.
// Exit status: 0 when the helper closed, 2 when the connection failed, 3 after 10 s of waiting.

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWaitMilliseconds = 10000;

// Without close-on-exec: a forked child and an exec keep the connection.
int connectTo(const char* path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (descriptor < 0 || std::strlen(path) >= sizeof address.sun_path) return -1;
    std::strcpy(address.sun_path, path);
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    return descriptor;
}

int talk(int descriptor, int firstLine, int argc, char** argv) {
    for (int i = firstLine; i < argc; ++i) {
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

int hold(int descriptor) {
    std::puts("connected");
    std::fflush(stdout);
    char byte;
    while (::read(descriptor, &byte, 1) > 0) {
    }
    std::puts("closed");
    return 0;
}

int flood(int descriptor, long long total) {
    const std::string chunk(4096, 'x');
    long long sent = 0;
    while (sent < total) {
        const ssize_t count = ::send(descriptor, chunk.data(), static_cast<std::size_t>(std::min<long long>(
                                                                   static_cast<long long>(chunk.size()), total - sent)),
                                     MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        sent += count;
    }
    std::printf("sent %lld\n", sent);
    return 0;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

int execRace(int descriptor, const char* allowed, int firstLine, int argc, char** argv) {
    std::fflush(stdout);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) return 2;
    if (child > 0) {
        ::execl(allowed, allowed, "--reap", static_cast<char*>(nullptr));
        return 2;
    }
    // The child asks once the parent runs the allowed executable, as the helper then sees it.
    const std::string parentExecutable = "/proc/" + std::to_string(parent) + "/exe";
    for (int step = 0; step < kWaitMilliseconds && !sameFile(parentExecutable, allowed); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!sameFile(parentExecutable, allowed)) return 3;
    return talk(descriptor, firstLine, argc, argv);
}

int reap() {
    int status = 0;
    int last = 0;
    while (::wait(&status) > 0) last = WIFEXITED(status) ? WEXITSTATUS(status) : 4;
    return last;
}

int execThenAsk(int descriptor, const char* other, int firstLine, int argc, char** argv) {
    if (firstLine >= argc) return 64;
    const std::string first = std::string(argv[firstLine++]) + "\n";
    ::send(descriptor, first.data(), first.size(), MSG_NOSIGNAL);
    char byte = 0;
    while (byte != '\n') {
        pollfd readable{descriptor, POLLIN, 0};
        if (::poll(&readable, 1, kWaitMilliseconds) <= 0) return 3;
        if (::read(descriptor, &byte, 1) != 1) break;
        std::fputc(byte, stdout);
    }
    std::fflush(stdout);
    std::string number = std::to_string(descriptor);
    std::string fd = "--fd";
    std::vector<char*> arguments{const_cast<char*>(other), fd.data(), number.data()};
    for (int i = firstLine; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::execv(other, arguments.data());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--reap") return reap();
    if (argc >= 3 && std::string(argv[1]) == "--fd") return talk(std::atoi(argv[2]), 3, argc, argv);
    if (argc < 2) return 64;
    const int descriptor = connectTo(argv[1]);
    if (descriptor < 0) return 2;
    const std::string mode = argc >= 3 ? argv[2] : "";
    if (mode == "--hold" && argc == 3) return hold(descriptor);
    if (mode == "--flood" && argc == 4) return flood(descriptor, std::atoll(argv[3]));
    if (mode == "--exec-race" && argc >= 4) return execRace(descriptor, argv[3], 4, argc, argv);
    if (mode == "--exec-then-ask" && argc >= 4) return execThenAsk(descriptor, argv[3], 4, argc, argv);
    return talk(descriptor, 2, argc, argv);
}
