#include "helper/helper_server.h"

#include "helper/peer_rule.h"
#include "platform/helper_protocol.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The allowed client may hold this many connections at once; the listening socket is not
// watched while it does, so a flood of connections cannot spin the loop.
constexpr std::size_t kMaxClients = 32;
// A client that sends calls without reading the replies is not read further until they drain.
constexpr std::size_t kMaxPendingOutput = 16 * 1024;
constexpr std::size_t kReadChunk = 4096;

}  // namespace

HelperServer::HelperServer(Settings settings) : settings_(std::move(settings)) {}

HelperServer::~HelperServer() {
    for (const Client& client : clients_) ::close(client.descriptor);
}

int HelperServer::run() {
    const int flags = ::fcntl(settings_.listenDescriptor, F_GETFL);
    if (flags < 0 || ::fcntl(settings_.listenDescriptor, F_SETFL, flags | O_NONBLOCK) != 0) return 1;
    ::fcntl(settings_.listenDescriptor, F_SETFD, FD_CLOEXEC);
    // Every message then carries its sender's credentials, those sent before the accept too.
    const int passCredentials = 1;
    if (::setsockopt(settings_.listenDescriptor, SOL_SOCKET, SO_PASSCRED, &passCredentials,
                     sizeof passCredentials) != 0)
        return 1;

    std::vector<pollfd> watched;
    for (;;) {
        watched.clear();
        const bool listening = clients_.size() < kMaxClients;
        watched.push_back({settings_.listenDescriptor, static_cast<short>(listening ? POLLIN : 0), 0});
        for (const Client& client : clients_) {
            short events = 0;
            if (!client.closing && client.output.size() < kMaxPendingOutput) events |= POLLIN;
            if (!client.output.empty()) events |= POLLOUT;
            watched.push_back({client.descriptor, events, 0});
        }
        if (::poll(watched.data(), watched.size(), pollTimeout()) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        // The clients first: accepting may grow the list the poll entries stand for.
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            const short events = watched[i + 1].revents;
            if (events & (POLLIN | POLLHUP | POLLERR)) receive(clients_[i]);
            if (!clients_[i].output.empty()) send(clients_[i]);
            if (!isDone(clients_[i]) && now >= clients_[i].deadline) refuse(clients_[i]);
        }
        const auto done = std::remove_if(clients_.begin(), clients_.end(), [](const Client& client) {
            if (!isDone(client)) return false;
            ::close(client.descriptor);
            return true;
        });
        clients_.erase(done, clients_.end());

        const short listenEvents = watched[0].revents;
        if (listenEvents & (POLLERR | POLLNVAL)) return 1;
        if ((listenEvents & POLLIN) && !acceptPending()) return 1;
    }
}

// Accepts every waiting connection; false when the listening socket itself failed.
bool HelperServer::acceptPending() {
    while (clients_.size() < kMaxClients) {
        const int descriptor =
            ::accept4(settings_.listenDescriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Nothing more waiting, or out of descriptors or memory (the connection stays queued):
            // wait for the next wake-up. Anything else means the listening socket failed.
            return errno == EAGAIN || errno == EMFILE || errno == ENFILE || errno == ENOBUFS ||
                   errno == ENOMEM;
        }
        // Decided at once: the peer is pinned before a byte is read. Credentials are asked of the
        // connection itself too, whatever it took over from the listening socket.
        const int passCredentials = 1;
        std::optional<PeerRule::Peer> peer = admits(descriptor);
        if (!peer || ::setsockopt(descriptor, SOL_SOCKET, SO_PASSCRED, &passCredentials, sizeof passCredentials) != 0) {
            ::close(descriptor);
            continue;
        }
        clients_.push_back(Client{descriptor, std::move(*peer), Clock::now() + kSilenceLimit, {}, {}, false});
    }
    return true;
}

std::optional<PeerRule::Peer> HelperServer::admits(int descriptor) const {
    std::optional<PeerRule::Peer> peer = PeerRule::Peer::pin(descriptor);
    if (!peer) return std::nullopt;
    const auto allowed =
        settings_.allowedClient ? PeerRule::fileIdentity(*settings_.allowedClient) : std::nullopt;
    if (!PeerRule::serves(peer->uid(), settings_.ownUid, peer->atConnect().executable, allowed)) return std::nullopt;
    return peer;
}

// Reads what the client sent. Each read returns the bytes of one sender only, with the sender's
// credentials: bytes from any process but the pinned peer refuse the connection.
void HelperServer::receive(Client& client) {
    char buffer[kReadChunk];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    while (!client.closing && client.output.size() < kMaxPendingOutput) {
        iovec data{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t count = ::recvmsg(client.descriptor, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (count > 0) {
            const cmsghdr* header = CMSG_FIRSTHDR(&message);
            ucred sender{};
            const bool hasSender = header != nullptr && header->cmsg_level == SOL_SOCKET &&
                                   header->cmsg_type == SCM_CREDENTIALS &&
                                   header->cmsg_len == CMSG_LEN(sizeof sender);
            if (hasSender) std::memcpy(&sender, CMSG_DATA(header), sizeof sender);
            if (!hasSender || sender.pid != client.peer.pid() || (message.msg_flags & MSG_CTRUNC)) {
                refuse(client);
                return;
            }
            client.input.append(buffer, static_cast<std::size_t>(count));
            answerLines(client);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // End of the client's stream or a failed socket: send what is owed, then close.
        client.closing = true;
        if (count < 0) client.output.clear();
    }
}

// Answers every complete line; anything but a known call closes the connection without a reply.
void HelperServer::answerLines(Client& client) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = client.input.find('\n', start);
        if (end == std::string::npos) break;
        const std::string_view line(client.input.data() + start, end - start);
        start = end + 1;
        const auto selector = HelperProtocol::parseCall(line);
        const HelperProtocol::Operation* operation = selector ? HelperProtocol::find(*selector) : nullptr;
        if (operation == nullptr) {
            client.closing = true;
            client.input.clear();
            return;
        }
        // Answered only while the peer is the process it was at connect, running what it ran then.
        if (!client.peer.isUnchanged()) {
            refuse(client);
            return;
        }
        client.output += HelperProtocol::replyLine(*operation);
        client.deadline = Clock::now() + kSilenceLimit;
    }
    client.input.erase(0, start);
    if (client.input.size() > HelperProtocol::maxLineBytes) {
        client.closing = true;
        client.input.clear();
    }
}

void HelperServer::send(Client& client) {
    while (!client.output.empty()) {
        const ssize_t count = ::send(client.descriptor, client.output.data(), client.output.size(),
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count > 0) {
            client.output.erase(0, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        client.output.clear();  // the peer is gone: nothing more can be delivered
        client.closing = true;
        return;
    }
}

// Closes the connection without a word more: nothing owed is sent.
void HelperServer::refuse(Client& client) {
    client.closing = true;
    client.input.clear();
    client.output.clear();
}

bool HelperServer::isDone(const Client& client) {
    return client.closing && client.output.empty();
}

// Until the nearest deadline of a connection; without connections, no limit.
int HelperServer::pollTimeout() const {
    if (clients_.empty()) return -1;
    Clock::time_point nearest = Clock::time_point::max();
    for (const Client& client : clients_) nearest = std::min(nearest, client.deadline);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, kSilenceLimit.count()));
}
