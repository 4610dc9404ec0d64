#include "platform/linux/uevent_socket.h"

#include <QList>
#include <QSocketNotifier>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The kernel's own multicast group on NETLINK_KOBJECT_UEVENT (udev re-broadcasts on group 2).
constexpr unsigned kKernelGroup = 1;
// A uevent is at most a few kilobytes (the kernel's UEVENT_BUFFER_SIZE is 2048 plus the header).
constexpr int kMessageBufferBytes = 8192;

}  // namespace

UeventSocket::UeventSocket(QByteArray subsystem, QObject* parent)
    : QObject(parent), subsystem_(std::move(subsystem)) {}

UeventSocket::~UeventSocket() {
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

bool UeventSocket::open() {
    if (fd_ >= 0) return true;
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (fd < 0) return false;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = kKernelGroup;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &UeventSocket::readPending);
    return true;
}

bool UeventSocket::concernsSubsystem(const QByteArray& message, const QByteArray& subsystem) {
    const QList<QByteArray> fields = message.split('\0');
    // The first field is the header "ACTION@DEVPATH"; udev's own format starts "libudev" instead.
    if (fields.isEmpty() || !fields.front().contains('@')) return false;
    const QByteArray wanted = "SUBSYSTEM=" + subsystem;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        if (fields[i] == wanted) return true;
    }
    return false;
}

void UeventSocket::readPending() {
    bool concerned = false;
    char buffer[kMessageBufferBytes];
    for (;;) {
        sockaddr_nl sender{};
        iovec part{buffer, sizeof buffer};
        msghdr header{};
        header.msg_name = &sender;
        header.msg_namelen = sizeof sender;
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        const ssize_t size = ::recvmsg(fd_, &header, MSG_DONTWAIT);
        if (size <= 0) break;
        // Port 0 is the kernel; every other sender is a process and is not trusted.
        if (header.msg_namelen != sizeof sender || sender.nl_pid != 0) continue;
        if ((header.msg_flags & MSG_TRUNC) != 0) continue;
        if (concernsSubsystem(QByteArray(buffer, static_cast<qsizetype>(size)), subsystem_)) concerned = true;
    }
    // One signal for everything that was waiting.
    if (concerned) Q_EMIT event();
}
