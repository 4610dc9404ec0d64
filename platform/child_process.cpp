/*
 * Runs one child with its standard output on a pipe and works against two steady-clock deadlines:
 * the caller's limit, then a grace second after SIGTERM. Each phase first reads to the end of the
 * pipe with readUntil(), then collects the exit with reapUntil(). Reading comes first because a
 * child blocked on a full pipe cannot exit. Output is returned only when both steps finish within
 * the first deadline.
 */
#include "platform/child_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kTerminateGraceSeconds = 1.0;
constexpr int kLongestPollMs = 50;
constexpr size_t kReadChunkBytes = 65536;

// Owns one descriptor and closes it on every return path. Copying is disabled because two owners
// would close the same number twice; -1 means nothing is held, so a repeated reset() does nothing.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Caps each poll at 50 ms so the loop rechecks the clock: 10 s left gives 50, 20 ms gives 20, and
// a passed deadline gives 0.
int millisecondsUntil(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) return 0;
    return static_cast<int>(std::min<long long>(left, kLongestPollMs));
}

// Reads what is available; false once the pipe has reached its end (or failed).
bool drain(int fd, QByteArray& output) {
    char buffer[kReadChunkBytes];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            output.append(buffer, static_cast<qsizetype>(count));
            continue;
        }
        if (count == 0) return false;
        if (errno == EINTR) continue;
        // An empty non-blocking pipe is still open, so the caller polls again; other errors count
        // as the end.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// Reads the pipe until its end or the deadline; true when the end was reached in time.
bool readUntil(int fd, QByteArray& output, SteadyClock::time_point deadline) {
    while (SteadyClock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0 && !drain(fd, output)) return true;
    }
    return false;
}

// Waits for the child until the deadline; true when it was reaped.
bool reapUntil(pid_t pid, SteadyClock::time_point deadline) {
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // ECHILD means there is no child left to wait for, so it counts as reaped. The check
        // precedes the deadline test, so even an expired deadline gets one attempt.
        if (done == pid || (done < 0 && errno == ECHILD)) return true;
        if (SteadyClock::now() >= deadline) return false;
        ::usleep(2000);
    }
}

SteadyClock::time_point after(SteadyClock::time_point start, double seconds) {
    return start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

std::optional<QByteArray> runChildProcess(const QString& executable, const QStringList& arguments,
                                          double timeLimitSeconds) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the dup2 action below gives it standard
    // output as its one copy of the write end.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    FileDescriptor readEnd(fds[0]);
    FileDescriptor writeEnd(fds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const QByteArray path = executable.toLocal8Bit();
    std::vector<QByteArray> storage;
    storage.reserve(static_cast<size_t>(arguments.size()) + 1);
    storage.push_back(path);
    for (const QString& argument : arguments) storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    // Pointers are taken once storage is filled, and by reference, since data() may detach the
    // item; storage must outlive the spawn.
    for (QByteArray& item : storage) argv.push_back(item.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    // Without this close the read would not see the end of the pipe, even after the child exits.
    writeEnd.reset();  // the child holds the only write end now
    ::fcntl(readEnd.get(), F_SETFL, ::fcntl(readEnd.get(), F_GETFL) | O_NONBLOCK);

    const auto start = SteadyClock::now();
    const auto deadline = after(start, std::max(0.0, timeLimitSeconds));
    QByteArray output;
    // The end of the pipe alone is not enough, as a child may close its output and keep running.
    if (readUntil(readEnd.get(), output, deadline) && reapUntil(pid, deadline)) return output;

    // Time-out: ask politely, let the reader drain for the grace second, then make sure.
    ::kill(pid, SIGTERM);
    const auto grace = after(SteadyClock::now(), kTerminateGraceSeconds);
    // Keeps the pipe from filling, so the child can finish its shutdown; what is read here is
    // discarded.
    readUntil(readEnd.get(), output, grace);
    if (!reapUntil(pid, grace)) {
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return std::nullopt;
}
