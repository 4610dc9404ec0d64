#pragma once

#include "helper/peer_rule.h"

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Serves the helper protocol on a listening Unix socket: one thread, every socket non-blocking
// under one poll, so a client that says nothing holds nobody up. Nothing runs while no client is
// connected: the poll waits without a time limit then. A peer the rule refuses is closed on
// accept, before a byte is read or written.
//
// An admitted peer is pinned (see PeerRule::Peer) and held to what it was when it connected:
// every request must come from that process itself (the kernel's credentials of each message
// name its sender, so a child it forked and left the socket to is refused), and is answered only
// while that process lives and still runs the executable it ran then (one that replaced itself
// with the allowed client after connecting is refused). A connection that sends no complete
// request for a second is closed, so silent ones cannot take every place.
class HelperServer {
public:
    struct Settings {
        int listenDescriptor = -1;
        std::optional<std::string> allowedClient;  // the one executable served; none refuses all
        uid_t ownUid = 0;
    };

    // How long an admitted connection may stay without a complete request.
    static constexpr std::chrono::milliseconds kSilenceLimit{1000};

    explicit HelperServer(Settings settings);
    ~HelperServer();
    HelperServer(const HelperServer&) = delete;
    HelperServer& operator=(const HelperServer&) = delete;

    // Serves until the listening socket fails; returns the process's exit status.
    int run();

private:
    using Clock = std::chrono::steady_clock;

    struct Client {
        int descriptor = -1;
        PeerRule::Peer peer;
        Clock::time_point deadline;  // closed when no complete request came by then
        std::string input;           // bytes of the line not yet complete
        std::string output;          // replies not yet sent
        bool closing = false;        // send what is owed, then close; read nothing more
    };

    bool acceptPending();
    std::optional<PeerRule::Peer> admits(int descriptor) const;
    void receive(Client& client);
    void answerLines(Client& client);
    void send(Client& client);
    static void refuse(Client& client);
    static bool isDone(const Client& client);
    int pollTimeout() const;

    Settings settings_;
    std::vector<Client> clients_;
};
