#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// Who the helper serves: a peer of its own user whose running executable is the one allowed
// client, both true together. The peer is pinned when it connects: a process descriptor (pidfd)
// of the very process that connected, through which its executable and start time are read, so a
// pid that ends and is used again is never mistaken for it. The executable is compared by
// identity (device and inode), never by the link text of /proc/<pid>/exe, which reads
// "… (deleted)" once an upgrade replaced the file.
namespace PeerRule {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Whether a peer is served. No executable identity (a vanished process) or no allowed identity
// (the variable unset, empty or relative, or its file missing) refuses everyone.
bool serves(uid_t peerUid, uid_t ownUid, const std::optional<FileIdentity>& peerExecutable,
            const std::optional<FileIdentity>& allowed);

// The allowed client's path from the variable's value: only an absolute path counts.
std::optional<std::string> allowedClientPath(const char* value);

// The identity of the file at `path` (following links); nothing when it cannot be read.
std::optional<FileIdentity> fileIdentity(const std::string& path);
// The identity of the executable process `pid` runs; nothing when the process is gone.
std::optional<FileIdentity> executableOf(pid_t pid, const std::string& procRoot = "/proc");
// When process `pid` started, in clock ticks after boot (field 22 of /proc/<pid>/stat, read after
// the name's last ')'); nothing when the process is gone.
std::optional<unsigned long long> startTicks(pid_t pid, const std::string& procRoot = "/proc");

// What a pinned process was seen running, and when it started.
struct Sighting {
    FileIdentity executable;
    unsigned long long startTicks = 0;

    bool operator==(const Sighting&) const = default;
};

// The process at the other end of a connected Unix socket, held by a process descriptor. Closes
// the descriptor when it goes.
class Peer {
public:
    // The connecting process of `socket` (the kernel's own descriptor of it where the kernel gives
    // one, else one opened on the pid of its credentials) and what it ran then; nothing when it
    // has already gone, or is out of reach (another pid namespace).
    static std::optional<Peer> pin(int socket);

    Peer(Peer&& other) noexcept;
    Peer& operator=(Peer&& other) noexcept;
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    ~Peer();

    pid_t pid() const { return pid_; }
    uid_t uid() const { return uid_; }
    const Sighting& atConnect() const { return atConnect_; }
    // What the process runs now; nothing once it has ended (even unreaped).
    std::optional<Sighting> now() const;
    // Still the same process running what it ran when it connected.
    bool isUnchanged() const { return now() == atConnect_; }

private:
    Peer(int processDescriptor, pid_t pid, uid_t uid) : processDescriptor_(processDescriptor), pid_(pid), uid_(uid) {}

    int processDescriptor_ = -1;
    pid_t pid_ = 0;
    uid_t uid_ = 0;
    Sighting atConnect_;
};

}  // namespace PeerRule
