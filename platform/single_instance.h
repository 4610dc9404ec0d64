#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;
class QSocketNotifier;

// One running program per user: the first start holds a lock file in the user's runtime folder and
// listens on a socket beside it; a later start finds the lock held, asks the first (through the
// socket) to show itself, and steps aside. The folder is private to the user, and the first answers
// only the one fixed request.
//
// The listening socket is the program's own, so nothing a client does can take it away: a
// connection that says nothing within a second is closed, only a few are served at once (more
// are closed at once), and when the process runs short of descriptors it stops accepting for a
// moment instead of giving up the socket. Should the socket fail all the same, it listens again.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kLockName = "brightwell.lock";
    static constexpr const char* kSocketName = "brightwell.socket";
    static constexpr int kAskTimeoutMilliseconds = 2000;
    static constexpr int kRequestTimeoutMilliseconds = 1000;
    static constexpr int kMostConnectionsServed = 8;
    static constexpr int kRetryMilliseconds = 250;

    // $XDG_RUNTIME_DIR; without one, the program's state folder ($XDG_STATE_HOME/Brightwell).
    static QString runtimeFolder();

    enum class Outcome {
        First,        // this process holds the lock
        AnotherRuns,  // another holds it (and was asked to show itself)
        NoLock,       // the lock could not be taken or read: run without the guarantee
    };
    struct Acquired {
        Outcome outcome = Outcome::NoLock;
        std::unique_ptr<SingleInstance> instance;  // with First only
    };
    static Acquired acquire(const QString& folder = runtimeFolder());

    // Asks the running instance to show itself; whether it answered in time.
    static bool askRunningToShow(const QString& folder, int timeoutMilliseconds = kAskTimeoutMilliseconds);

    ~SingleInstance() override;

    bool isListening() const { return listener_ >= 0; }
    int connectionsServed() const { return served_; }

Q_SIGNALS:
    // A later start asked this one to show itself.
    void showRequested();

private:
    explicit SingleInstance(const QString& folder);
    bool listen();
    void stopListening();
    void listenAgainSoon();
    void acceptPending();
    void serve(int descriptor);

    QString folder_;
    QLockFile lock_;
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    int served_ = 0;
    int listenRetryMilliseconds_ = kRetryMilliseconds;
};
