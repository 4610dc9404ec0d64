#pragma once

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Stand-ins for logind's inhibitor locks, polkit's authority and the session's screen saver,
// published on the private bus the tests use as both session and system bus. They answer from
// their own thread (the code under test blocks its thread on some calls) and may answer late, in
// the wrong shape or not at all, as the test sets them. Fields shared with the test are behind a
// mutex; the test sets the modes between calls.

// This test process's id, as the stand-ins see it in the calls it makes.
inline quint32 ownPid() {
    return static_cast<quint32>(QCoreApplication::applicationPid());
}

struct FakeInhibitorRow {
    QString what, who, why, mode;
    uint uid = 0, pid = 0;
};
Q_DECLARE_METATYPE(FakeInhibitorRow)
inline QDBusArgument& operator<<(QDBusArgument& argument, const FakeInhibitorRow& row) {
    argument.beginStructure();
    argument << row.what << row.who << row.why << row.mode << row.uid << row.pid;
    argument.endStructure();
    return argument;
}
inline const QDBusArgument& operator>>(const QDBusArgument& argument, FakeInhibitorRow& row) {
    argument.beginStructure();
    argument >> row.what >> row.who >> row.why >> row.mode >> row.uid >> row.pid;
    argument.endStructure();
    return argument;
}

// A row of the wrong shape, "(ss)".
struct FakeOddRow {
    QString first, second;
};
Q_DECLARE_METATYPE(FakeOddRow)
inline QDBusArgument& operator<<(QDBusArgument& argument, const FakeOddRow& row) {
    argument.beginStructure();
    argument << row.first << row.second;
    argument.endStructure();
    return argument;
}
inline const QDBusArgument& operator>>(const QDBusArgument& argument, FakeOddRow& row) {
    argument.beginStructure();
    argument >> row.first >> row.second;
    argument.endStructure();
    return argument;
}

// polkit's answer, "(bba{ss})".
struct FakeAuthorization {
    bool authorized = false;
    bool challenge = false;
    QMap<QString, QString> details;
};
Q_DECLARE_METATYPE(FakeAuthorization)
inline QDBusArgument& operator<<(QDBusArgument& argument, const FakeAuthorization& result) {
    argument.beginStructure();
    argument << result.authorized << result.challenge << result.details;
    argument.endStructure();
    return argument;
}
inline const QDBusArgument& operator>>(const QDBusArgument& argument, FakeAuthorization& result) {
    argument.beginStructure();
    argument >> result.authorized >> result.challenge >> result.details;
    argument.endStructure();
    return argument;
}

inline void registerFakeServiceTypes() {
    qDBusRegisterMetaType<FakeInhibitorRow>();
    qDBusRegisterMetaType<QList<FakeInhibitorRow>>();
    qDBusRegisterMetaType<FakeOddRow>();
    qDBusRegisterMetaType<QList<FakeOddRow>>();
    qDBusRegisterMetaType<QMap<QString, QString>>();
    qDBusRegisterMetaType<FakeAuthorization>();
}

// Answers one call now or after a delay, on the fake's own thread.
class FakeService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

protected:
    void answer(const QDBusConnection& connection, const QDBusMessage& reply, int delayMilliseconds) {
        if (delayMilliseconds <= 0) {
            connection.send(reply);
            return;
        }
        QTimer::singleShot(delayMilliseconds, this, [connection, reply] { connection.send(reply); });
    }
    QMutex mutex_;
};

// logind's manager: Inhibit hands out the write end of a pipe and keeps the read end, so the lock
// lives exactly as long as the holder keeps its descriptor (a closed or dead holder leaves the read
// end hung up).
class FakeLogindLocks final : public FakeService {
public:
    enum class Shape { proper, wrongType, noDescriptor, oddRows };

    struct Call {
        QStringList arguments;
        bool allowsInteraction = false;
    };

    ~FakeLogindLocks() override {
        for (const Held& held : held_) ::close(held.readEnd);
    }

    // The test's settings.
    void setShape(Shape shape) { QMutexLocker l(&mutex_); shape_ = shape; }
    void setReplyDelay(int milliseconds) { QMutexLocker l(&mutex_); delayMilliseconds_ = milliseconds; }
    void setDenies(bool denies) { QMutexLocker l(&mutex_); denies_ = denies; }
    // Locks of other holders that ListInhibitors lists after the held ones.
    void setOthers(const QList<FakeInhibitorRow>& rows) { QMutexLocker l(&mutex_); others_ = rows; }

    // What it saw.
    QList<Call> inhibitCalls() { QMutexLocker l(&mutex_); return calls_; }
    // The locks still held, oldest first.
    QList<FakeInhibitorRow> locks() {
        QMutexLocker l(&mutex_);
        prune();
        QList<FakeInhibitorRow> rows;
        for (const Held& held : held_) rows.append(held.row);
        return rows;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.login1.Manager")) return false;
        QMutexLocker l(&mutex_);
        if (message.member() == QLatin1String("Inhibit")) {
            QStringList arguments;
            for (const QVariant& argument : message.arguments()) arguments << argument.toString();
            calls_.append({arguments, message.isInteractiveAuthorizationAllowed()});
            if (denies_) {
                connection.send(message.createErrorReply(QDBusError::AccessDenied, "Permission denied"));
                return true;
            }
            const uint pid = connection.interface()->servicePid(message.service()).value();
            answer(connection, inhibitReply(message, arguments, pid), delayMilliseconds_);
            return true;
        }
        if (message.member() == QLatin1String("ListInhibitors")) {
            prune();
            QDBusMessage reply = message.createReply();
            if (shape_ == Shape::wrongType) {
                reply.setArguments({QStringLiteral("sleep")});
            } else if (shape_ == Shape::oddRows) {
                QList<FakeOddRow> rows;
                for (const Held& held : held_) rows.append({held.row.what, held.row.mode});
                reply.setArguments({QVariant::fromValue(rows)});
            } else {
                QList<FakeInhibitorRow> rows;
                for (const Held& held : held_) rows.append(held.row);
                reply.setArguments({QVariant::fromValue(rows + others_)});
            }
            connection.send(reply);
            return true;
        }
        return false;
    }

private:
    struct Held {
        FakeInhibitorRow row;
        int readEnd = -1;
    };

    QDBusMessage inhibitReply(const QDBusMessage& message, const QStringList& arguments, uint pid) {
        QDBusMessage reply = message.createReply();
        if (shape_ == Shape::wrongType) {
            reply.setArguments({QStringLiteral("not a descriptor")});
            return reply;
        }
        if (shape_ == Shape::noDescriptor) return reply;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return message.createErrorReply(QDBusError::Failed, "pipe");
        held_.append({{arguments.value(0), arguments.value(1), arguments.value(2), arguments.value(3), 0, pid},
                      ends[0]});
        reply.setArguments({QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))});
        ::close(ends[1]);  // the reply holds its own copy; the holder's is the last one
        return reply;
    }

    // Drops the locks whose holders closed their end.
    void prune() {
        for (auto it = held_.begin(); it != held_.end();) {
            pollfd probe{it->readEnd, POLLIN, 0};
            if (::poll(&probe, 1, 0) > 0 && (probe.revents & POLLHUP)) {
                ::close(it->readEnd);
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
    }

    Shape shape_ = Shape::proper;
    int delayMilliseconds_ = 0;
    bool denies_ = false;
    QList<Call> calls_;
    QList<Held> held_;
    QList<FakeInhibitorRow> others_;
};

// polkit's authority: every CheckAuthorization gets the answer the test set.
class FakePolkit final : public FakeService {
public:
    enum class Answer { granted, challenge, denied, wrongType };

    void setAnswer(Answer answer) { QMutexLocker l(&mutex_); answer_ = answer; }
    QStringList actionsAsked() { QMutexLocker l(&mutex_); return actions_; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("CheckAuthorization")) return false;
        QMutexLocker l(&mutex_);
        actions_ << message.arguments().value(1).toString();
        QDBusMessage reply = message.createReply();
        if (answer_ == Answer::wrongType)
            reply.setArguments({true});
        else
            reply.setArguments({QVariant::fromValue(
                FakeAuthorization{answer_ == Answer::granted, answer_ == Answer::challenge, {}})});
        connection.send(reply);
        return true;
    }

private:
    Answer answer_ = Answer::granted;
    QStringList actions_;
};

// The session's screen saver: numbered cookies, and a log of what was asked.
class FakeScreenSaver final : public FakeService {
public:
    void setReplyDelay(int milliseconds) { QMutexLocker l(&mutex_); delayMilliseconds_ = milliseconds; }
    void setCookieAsText(bool asText) { QMutexLocker l(&mutex_); cookieAsText_ = asText; }
    QStringList calls() { QMutexLocker l(&mutex_); return calls_; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.ScreenSaver")) return false;
        QMutexLocker l(&mutex_);
        QDBusMessage reply = message.createReply();
        const QVariantList arguments = message.arguments();
        if (message.member() == QLatin1String("Inhibit")) {
            const uint cookie = ++lastCookie_;
            calls_ << QStringLiteral("Inhibit %1 %2 -> %3")
                          .arg(arguments.value(0).toString(), arguments.value(1).toString())
                          .arg(cookie);
            reply.setArguments({cookieAsText_ ? QVariant(QString::number(cookie)) : QVariant(cookie)});
            answer(connection, reply, delayMilliseconds_);
        } else if (message.member() == QLatin1String("UnInhibit")) {
            calls_ << QStringLiteral("UnInhibit %1").arg(arguments.value(0).toUInt());
            connection.send(reply);
        } else if (message.member() == QLatin1String("SetActive")) {
            calls_ << QStringLiteral("SetActive %1").arg(arguments.value(0).toBool() ? "true" : "false");
            reply.setArguments({true});
            connection.send(reply);
        } else {
            return false;
        }
        return true;
    }

private:
    int delayMilliseconds_ = 0;
    bool cookieAsText_ = false;
    uint lastCookie_ = 0;
    QStringList calls_;
};

// The three, on their own connection and thread.
class FakeStayAwakeServices {
public:
    explicit FakeStayAwakeServices(const QString& busAddress)
        : bus_(QDBusConnection::connectToBus(busAddress, QStringLiteral("kestrin-fake-stay-awake"))) {
        registerFakeServiceTypes();
        for (QObject* object : {static_cast<QObject*>(&logind), static_cast<QObject*>(&polkit),
                                static_cast<QObject*>(&screenSaver)})
            object->moveToThread(&thread_);
        thread_.start();
    }

    ~FakeStayAwakeServices() {
        for (const char* name : {"org.freedesktop.login1", "org.freedesktop.PolicyKit1", "org.freedesktop.ScreenSaver"})
            bus_.unregisterService(name);
        for (const char* path :
             {"/org/freedesktop/login1", "/org/freedesktop/PolicyKit1/Authority", "/org/freedesktop/ScreenSaver"})
            bus_.unregisterObject(path);
        QDBusConnection::disconnectFromBus(bus_.name());
        thread_.quit();
        thread_.wait();
    }

    FakeStayAwakeServices(const FakeStayAwakeServices&) = delete;
    FakeStayAwakeServices& operator=(const FakeStayAwakeServices&) = delete;

    bool isConnected() const { return bus_.isConnected(); }

    // Sends a signal from the services' connection, the owner of their names.
    bool emitSignal(const QString& path, const QString& interface, const QString& name, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        return bus_.send(message);
    }

    bool publishLogind() { return publish("/org/freedesktop/login1", &logind, "org.freedesktop.login1"); }
    bool publishPolkit() {
        return publish("/org/freedesktop/PolicyKit1/Authority", &polkit, "org.freedesktop.PolicyKit1");
    }
    bool publishScreenSaver() {
        return publish("/org/freedesktop/ScreenSaver", &screenSaver, "org.freedesktop.ScreenSaver");
    }

    FakeLogindLocks logind;
    FakePolkit polkit;
    FakeScreenSaver screenSaver;

private:
    bool publish(const char* path, QDBusVirtualObject* object, const char* name) {
        return bus_.registerVirtualObject(path, object) && bus_.registerService(name);
    }

    QThread thread_;
    QDBusConnection bus_;
};
