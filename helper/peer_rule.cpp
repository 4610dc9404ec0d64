#include "helper/peer_rule.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

// The kernel's process descriptor of a socket's peer (Linux 6.5); older headers lack the name.
#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace PeerRule {

namespace {

// Field 22 of the stat line counted from the state, the first field after the name.
constexpr int kStartTimeAfterName = 22 - 3;
// The text of a /proc file is small; anything longer is not the file asked for.
constexpr std::streamsize kLargestStatLine = 4096;

std::optional<std::string> readLine(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::string line;
    std::getline(file, line);
    if (line.size() >= static_cast<std::size_t>(kLargestStatLine)) return std::nullopt;
    return line;
}

// The pid a process descriptor stands for, from its "Pid:" line; nothing once the process ended.
std::optional<pid_t> pidOfDescriptor(int processDescriptor) {
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(processDescriptor));
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("Pid:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        long pid = 0;
        if (!(fields >> pid) || pid <= 0) return std::nullopt;
        return static_cast<pid_t>(pid);
    }
    return std::nullopt;
}

bool hasEnded(int processDescriptor) {
    pollfd readable{processDescriptor, POLLIN, 0};
    const int ready = ::poll(&readable, 1, 0);
    return ready != 0;  // readable once the process ended; an error counts as ended
}

}  // namespace

bool serves(uid_t peerUid, uid_t ownUid, const std::optional<FileIdentity>& peerExecutable,
            const std::optional<FileIdentity>& allowed) {
    return peerUid == ownUid && peerExecutable && allowed && *peerExecutable == *allowed;
}

std::optional<std::string> allowedClientPath(const char* value) {
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::string(value);
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileIdentity> executableOf(pid_t pid, const std::string& procRoot) {
    // Pid 0 is what the credentials say of a peer in another pid namespace: no process to ask.
    if (pid <= 0) return std::nullopt;
    return fileIdentity(procRoot + "/" + std::to_string(pid) + "/exe");
}

std::optional<unsigned long long> startTicks(pid_t pid, const std::string& procRoot) {
    if (pid <= 0) return std::nullopt;
    const auto line = readLine(procRoot + "/" + std::to_string(pid) + "/stat");
    if (!line) return std::nullopt;
    // The name may hold spaces and parentheses: it ends at the last ')'.
    const std::size_t close = line->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line->substr(close + 1));
    std::string field;
    for (int index = 0; index <= kStartTimeAfterName; ++index) {
        if (!(fields >> field)) return std::nullopt;
    }
    unsigned long long ticks = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ticks);
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return ticks;
}

std::optional<Peer> Peer::pin(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
    int processDescriptor = -1;
    length = sizeof processDescriptor;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &processDescriptor, &length) != 0) {
        // An older kernel: the pid of the credentials, which names the peer while it lives.
        if (credentials.pid <= 0) return std::nullopt;
        processDescriptor = static_cast<int>(::syscall(SYS_pidfd_open, credentials.pid, 0));
        if (processDescriptor < 0) return std::nullopt;
    }
    const std::optional<pid_t> pid = pidOfDescriptor(processDescriptor);
    Peer peer(processDescriptor, pid.value_or(0), credentials.uid);
    if (!pid || *pid != credentials.pid) return std::nullopt;
    const std::optional<Sighting> seen = peer.now();
    if (!seen) return std::nullopt;
    peer.atConnect_ = *seen;
    return peer;
}

Peer::Peer(Peer&& other) noexcept
    : processDescriptor_(std::exchange(other.processDescriptor_, -1)),
      pid_(other.pid_),
      uid_(other.uid_),
      atConnect_(other.atConnect_) {}

Peer& Peer::operator=(Peer&& other) noexcept {
    if (this != &other) {
        if (processDescriptor_ >= 0) ::close(processDescriptor_);
        processDescriptor_ = std::exchange(other.processDescriptor_, -1);
        pid_ = other.pid_;
        uid_ = other.uid_;
        atConnect_ = other.atConnect_;
    }
    return *this;
}

Peer::~Peer() {
    if (processDescriptor_ >= 0) ::close(processDescriptor_);
}

std::optional<Sighting> Peer::now() const {
    // Read through the pid, then made sure of: a process that still lives after the reads held
    // its pid all along, so what was read is its own.
    const auto executable = executableOf(pid_);
    const auto started = startTicks(pid_);
    if (!executable || !started || hasEnded(processDescriptor_)) return std::nullopt;
    return Sighting{*executable, *started};
}

}  // namespace PeerRule
