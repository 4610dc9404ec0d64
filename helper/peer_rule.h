#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// Who the helper serves: a peer of its own user whose running executable is the one allowed
// client, both true together. The rule is decided on accept, before a byte is read, from the
// socket's peer credentials; the executable is compared by identity (device and inode), never by
// the link text of /proc/<pid>/exe, which reads "… (deleted)" once an upgrade replaced the file.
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

}  // namespace PeerRule
