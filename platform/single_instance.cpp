#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray kShowRequest = "show\n";
const QByteArray kShowAnswer = "ok\n";
constexpr int kConnectRetryMilliseconds = 100;
constexpr qint64 kLongestRequestBytes = 64;
constexpr int kBacklog = 16;
constexpr int kLongestListenRetryMilliseconds = 60000;

QString lockPath(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(SingleInstance::kLockName));
}

QString socketPath(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(SingleInstance::kSocketName));
}

}  // namespace

QString SingleInstance::runtimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
    const QString state = qEnvironmentVariable("XDG_STATE_HOME", QDir::homePath() + "/.local/state");
    const QString folder = state + "/Brightwell";
    QDir().mkpath(folder);
    return folder;
}

SingleInstance::SingleInstance(const QString& folder) : folder_(folder), lock_(lockPath(folder)) {
    // Age alone never makes a lock stale: only a holder that no longer runs does.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (isListening()) {
        stopListening();
        ::unlink(QFile::encodeName(socketPath(folder_)).constData());
    }
    lock_.unlock();
}

SingleInstance::Acquired SingleInstance::acquire(const QString& folder) {
    std::unique_ptr<SingleInstance> instance(new SingleInstance(folder));
    if (instance->lock_.tryLock(0)) {
        // Without the socket a later start cannot reach this one, but still finds the lock held.
        if (!instance->listen()) instance->listenAgainSoon();
        return {Outcome::First, std::move(instance)};
    }
    if (instance->lock_.error() != QLockFile::LockFailedError) return {Outcome::NoLock, nullptr};
    askRunningToShow(folder);
    return {Outcome::AnotherRuns, nullptr};
}

bool SingleInstance::listen() {
    const QByteArray path = QFile::encodeName(socketPath(folder_));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(path.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));

    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) return false;
    // The lock is ours, so a socket file left here belongs to a process that has ended.
    ::unlink(path.constData());
    // The folder is the user's own, and the socket is readable and writable by the user alone.
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(descriptor, kBacklog) != 0) {
        ::close(descriptor);
        return false;
    }
    listener_ = descriptor;
    listenRetryMilliseconds_ = kRetryMilliseconds;
    notifier_ = new QSocketNotifier(static_cast<qintptr>(descriptor), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::acceptPending);
    return true;
}

void SingleInstance::stopListening() {
    delete notifier_;
    notifier_ = nullptr;
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
}

void SingleInstance::listenAgainSoon() {
    // Each failed attempt waits twice as long as the one before, up to a minute.
    QTimer::singleShot(listenRetryMilliseconds_, this, [this] {
        if (isListening() || listen()) return;
        listenRetryMilliseconds_ = std::min(listenRetryMilliseconds_ * 2, kLongestListenRetryMilliseconds);
        listenAgainSoon();
    });
}

void SingleInstance::acceptPending() {
    while (listener_ >= 0) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection >= 0) {
            // Beyond the few served at once a connection is closed unheard: a flood of idle
            // connections must not use up the process's descriptors.
            if (served_ >= kMostConnectionsServed) {
                ::close(connection);
            } else {
                serve(connection);
            }
            continue;
        }
        switch (errno) {
            case EAGAIN:
                return;
            case EINTR:
            case ECONNABORTED:
            case EPROTO:
                continue;
            case EMFILE:
            case ENFILE:
            case ENOBUFS:
            case ENOMEM:
                // Out of descriptors or memory for now: the waiting connections stay queued and
                // the socket stays open; accepting resumes in a moment.
                notifier_->setEnabled(false);
                QTimer::singleShot(kRetryMilliseconds, this, [this] {
                    if (notifier_) notifier_->setEnabled(true);
                });
                return;
            default:
                // The socket itself failed: listen on a new one.
                stopListening();
                listenAgainSoon();
                return;
        }
    }
}

void SingleInstance::serve(int descriptor) {
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    ++served_;
    connect(socket, &QObject::destroyed, this, [this] { --served_; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A connection that does not say what it wants in time is closed.
    QTimer::singleShot(kRequestTimeoutMilliseconds, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    const auto answer = [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kLongestRequestBytes) socket->abort();
            return;
        }
        const QByteArray request = socket->readLine(kLongestRequestBytes);
        if (request == kShowRequest) {
            socket->write(kShowAnswer);
            socket->flush();
            Q_EMIT showRequested();
        }
        socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, this, answer);
    // The request may have arrived with the connection.
    if (socket->bytesAvailable() > 0) answer();
}

bool SingleInstance::askRunningToShow(const QString& folder, int timeoutMilliseconds) {
    const QDeadlineTimer deadline(timeoutMilliseconds);
    // The first start listens right after taking the lock; a start racing it may find no socket yet.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath(folder));
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(kShowRequest);
            if (socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
                while (!socket.canReadLine() && socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                }
                if (socket.canReadLine()) return socket.readLine(kLongestRequestBytes) == kShowAnswer;
            }
            // Closed unheard: the first serves a few connections at a time, so ask again.
        }
        QThread::msleep(kConnectRetryMilliseconds);
    }
    return false;
}
