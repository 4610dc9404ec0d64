#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

const QByteArray kShowRequest = "show\n";
const QByteArray kShowAnswer = "ok\n";
constexpr int kRetryMilliseconds = 100;
constexpr qint64 kLongestRequestBytes = 64;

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
    server_.close();
    lock_.unlock();
}

SingleInstance::Acquired SingleInstance::acquire(const QString& folder) {
    std::unique_ptr<SingleInstance> instance(new SingleInstance(folder));
    if (instance->lock_.tryLock(0)) {
        // Without the socket a later start cannot reach this one, but still finds the lock held.
        instance->listen();
        return {Outcome::First, std::move(instance)};
    }
    if (instance->lock_.error() != QLockFile::LockFailedError) return {Outcome::NoLock, nullptr};
    askRunningToShow(folder);
    return {Outcome::AnotherRuns, nullptr};
}

bool SingleInstance::listen() {
    const QString path = socketPath(folder_);
    // The lock is ours, so a socket file left here belongs to a process that has ended.
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return server_.listen(path);
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto serve = [this, socket] {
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
        connect(socket, &QLocalSocket::readyRead, this, serve);
        // The request may have arrived with the connection.
        if (socket->bytesAvailable() > 0) serve();
    }
}

bool SingleInstance::askRunningToShow(const QString& folder, int timeoutMilliseconds) {
    const QDeadlineTimer deadline(timeoutMilliseconds);
    // The first start listens right after taking the lock; a start racing it may find no socket yet.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath(folder));
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(kShowRequest);
            if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
            while (!socket.canReadLine()) {
                if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return false;
            }
            return socket.readLine(kLongestRequestBytes) == kShowAnswer;
        }
        QThread::msleep(kRetryMilliseconds);
    }
    return false;
}
