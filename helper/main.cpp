#include "helper/helper_server.h"
#include "helper/peer_rule.h"
#include "helper/socket_activation.h"
#include "platform/helper_protocol.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

// The helper service. The user's service manager starts it on the first connection to its socket
// and hands the listening socket over; it serves until the manager stops it. It prints and logs
// nothing: a failure is a refused connection or, without a socket, exit status 1.
int main() {
    const auto descriptor =
        SocketActivation::passedDescriptor(std::getenv("LISTEN_PID"), std::getenv("LISTEN_FDS"), ::getpid());
    if (!descriptor || !SocketActivation::isListeningUnixStream(*descriptor)) return 1;
    const std::string variable(HelperInfo::clientVariable);
    HelperServer server(
        {*descriptor, PeerRule::allowedClientPath(std::getenv(variable.c_str())), ::getuid()});
    return server.run();
}
