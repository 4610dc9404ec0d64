#pragma once

#include <sys/types.h>

#include <optional>

// The listening socket a service manager hands over by socket activation: descriptors from 3 on,
// announced by LISTEN_PID (this process) and LISTEN_FDS (their count).
namespace SocketActivation {

inline constexpr int kFirstDescriptor = 3;

// The first passed descriptor when `listenPid` names `self` and `listenFds` counts at least one;
// nothing otherwise (not activated, or the variables were meant for another process).
std::optional<int> passedDescriptor(const char* listenPid, const char* listenFds, pid_t self);

// Whether `descriptor` is a listening stream socket of the Unix family.
bool isListeningUnixStream(int descriptor);

}  // namespace SocketActivation
