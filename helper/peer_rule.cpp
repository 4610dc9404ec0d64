#include "helper/peer_rule.h"

#include <sys/stat.h>

namespace PeerRule {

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

}  // namespace PeerRule
