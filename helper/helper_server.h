#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// Serves the helper protocol on a listening Unix socket: one thread, every socket non-blocking
// under one poll, so a client that says nothing holds nobody up. Nothing runs while no client
// talks: there are no timers. A peer the rule refuses is closed on accept, before a byte is read
// or written.
class HelperServer {
public:
    struct Settings {
        int listenDescriptor = -1;
        std::optional<std::string> allowedClient;  // the one executable served; none refuses all
        uid_t ownUid = 0;
    };

    explicit HelperServer(Settings settings);
    ~HelperServer();
    HelperServer(const HelperServer&) = delete;
    HelperServer& operator=(const HelperServer&) = delete;

    // Serves until the listening socket fails; returns the process's exit status.
    int run();

private:
    struct Client {
        int descriptor = -1;
        std::string input;     // bytes of the line not yet complete
        std::string output;    // replies not yet sent
        bool closing = false;  // send what is owed, then close; read nothing more
    };

    bool acceptPending();
    bool admits(int descriptor) const;
    void receive(Client& client);
    void answerLines(Client& client);
    void send(Client& client);
    static bool isDone(const Client& client);

    Settings settings_;
    std::vector<Client> clients_;
};
