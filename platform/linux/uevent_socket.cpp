#include "platform/linux/uevent_socket.h"

#include <QList>
#include <QSocketNotifier>

#include <cstring>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The kernel's own multicast group on NETLINK_KOBJECT_UEVENT (udev re-broadcasts on group 2).
constexpr unsigned kKernelGroup = 1;
// A uevent is at most a few kilobytes (the kernel's UEVENT_BUFFER_SIZE is 2048 plus the header).
constexpr int kMessageBufferBytes = 8192;

// What a filter returns to keep a whole message, or to drop it.
constexpr unsigned kKeepMessage = 0xffffffff;
constexpr unsigned kDropMessage = 0;
constexpr unsigned kWordBytes = 4;
constexpr unsigned kHalfWordBytes = 2;
constexpr unsigned kBitsPerByte = 8;

// The header "ACTION@DEVPATH" ends with a NUL at `headerEnd`; "ACTION=<action>", NUL,
// "DEVPATH=<devpath>", NUL follow, and then "SUBSYSTEM=". The header holds action and devpath
// with one '@' between them, so their lengths add up to headerEnd - 1.
unsigned subsystemFieldOffset(unsigned headerEnd) {
    const unsigned actionKey = std::strlen("ACTION=") + 1;
    const unsigned devpathKey = std::strlen("DEVPATH=") + 1;
    return headerEnd + 1 + actionKey + devpathKey + (headerEnd - 1);
}

// The bytes of `text` from `offset`, as big-endian number of `width` bytes (how BPF loads them).
unsigned bigEndian(const QByteArray& text, qsizetype offset, unsigned width) {
    unsigned value = 0;
    for (unsigned i = 0; i < width; ++i)
        value = (value << kBitsPerByte) | static_cast<unsigned char>(text[offset + i]);
    return value;
}

}  // namespace

std::vector<sock_filter> UeventSocket::filterProgram(const QByteArray& subsystem, unsigned headerBytes) {
    // The field with its NUL, so a longer name that starts alike does not pass.
    const QByteArray field = "SUBSYSTEM=" + subsystem + '\0';
    std::vector<sock_filter> program;
    // Classic BPF has no loops. The header's end is looked for a word at a time (the kernel turns
    // each load into a dozen instructions, and a filter past about 20 KB is refused on kernels that
    // keep net.core.optmem_max at its old default): a byte of the word that is NUL jumps to its
    // own two steps, which point the index register at the subsystem field and jump to the
    // comparison.
    std::vector<size_t> jumpsToCompare;
    for (unsigned word = 0; word < headerBytes / kWordBytes; ++word) {
        const unsigned first = word * kWordBytes;
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, first));
        // Byte b's test is step 1 + b, its two steps begin at 5 + 2b, and the next word at 13.
        for (unsigned byte = 0; byte < kWordBytes; ++byte) {
            const unsigned mask = 0xffu << (kBitsPerByte * (kWordBytes - 1 - byte));
            const auto toOwnSteps = static_cast<__u8>(kWordBytes - 1 + byte);
            const bool isLast = byte + 1 == kWordBytes;
            const auto toNextWord = static_cast<__u8>(2 * kWordBytes);
            const auto whenSet = isLast ? toNextWord : static_cast<__u8>(0);
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, mask, whenSet, toOwnSteps));
        }
        for (unsigned byte = 0; byte < kWordBytes; ++byte) {
            program.push_back(BPF_STMT(BPF_LDX | BPF_W | BPF_IMM, subsystemFieldOffset(first + byte)));
            jumpsToCompare.push_back(program.size());
            program.push_back(BPF_STMT(BPF_JMP | BPF_JA, 0));
        }
    }
    // No header end found so far in: let the program itself judge.
    program.push_back(BPF_STMT(BPF_RET | BPF_K, kKeepMessage));
    const size_t compare = program.size();
    for (const size_t jump : jumpsToCompare) program[jump].k = static_cast<__u32>(compare - jump - 1);

    // Each piece that differs jumps to the drop at the end; a load past the message drops it too.
    std::vector<size_t> jumpsToDrop;
    qsizetype offset = 0;
    while (offset < field.size()) {
        const qsizetype left = field.size() - offset;
        const unsigned width = left >= kWordBytes ? kWordBytes : left >= kHalfWordBytes ? kHalfWordBytes : 1;
        const unsigned size = width == kWordBytes ? BPF_W : width == kHalfWordBytes ? BPF_H : BPF_B;
        program.push_back(BPF_STMT(BPF_LD | size | BPF_IND, static_cast<__u32>(offset)));
        jumpsToDrop.push_back(program.size());
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, bigEndian(field, offset, width), 0, 0));
        offset += width;
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, kKeepMessage));
    const size_t drop = program.size();
    program.push_back(BPF_STMT(BPF_RET | BPF_K, kDropMessage));
    for (const size_t jump : jumpsToDrop) program[jump].jf = static_cast<__u8>(drop - jump - 1);
    return program;
}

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
    // Attached before the bind, so no message arrives unfiltered. Without the filter (a kernel
    // that refuses it) every uevent still reaches readPending, which drops the others: correct,
    // only more wake-ups.
    for (unsigned headerBytes = kFilteredHeaderBytes; !filtered_ && headerBytes >= kShortestFilteredHeaderBytes;
         headerBytes /= 2) {
        std::vector<sock_filter> program = filterProgram(subsystem_, headerBytes);
        const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
        filtered_ = ::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter) == 0;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = kKernelGroup;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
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

QString UeventSocket::deviceName(const QByteArray& message) {
    const qsizetype headerEnd = message.indexOf('\0');
    const QByteArray header = headerEnd < 0 ? message : message.left(headerEnd);
    const qsizetype at = header.indexOf('@');
    if (at < 0) return {};
    const QByteArray path = header.mid(at + 1);
    return QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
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
        const QByteArray message(buffer, static_cast<qsizetype>(size));
        if (!concernsSubsystem(message, subsystem_)) continue;
        concerned = true;
        if (const QString name = deviceName(message); !name.isEmpty()) Q_EMIT deviceChanged(name);
    }
    // One signal for everything that was waiting.
    if (concerned) Q_EMIT event();
}
