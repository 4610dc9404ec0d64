#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

// A stand-in for the desktop's notification server: notes every Notify and CloseNotification,
// hands out ids from 1, and can hold its Notify replies back for a while. It lives on a bus
// connection of its own, so its replies and signals come from its own unique name; `restart`
// brings it back under a new one, as a server started anew.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        QString applicationName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0;
    };

    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

    explicit FakeNotificationServer(QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body")})
        : capabilities_(std::move(capabilities)) {
        publish();
    }
    ~FakeNotificationServer() override { unpublish(); }

    // Whether the name is ours on the bus.
    bool isPublished() const { return published_; }
    QString uniqueName() const { return bus().baseService(); }

    void restart() {
        unpublish();
        ++generation_;
        publish();
    }

    // Sends a signal of the notification interface from the server's own connection.
    void emitSignal(const QString& name, const QVariantList& arguments) const {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, name);
        signal.setArguments(arguments);
        bus().send(signal);
    }

    QList<Notification> notified;
    QList<uint> closed;
    int holdNotifyMilliseconds = 0;

public Q_SLOTS:
    QStringList GetCapabilities() const { return capabilities_; }

    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) const {
        vendor = QStringLiteral("Kestrin tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notifications");
    }

    uint Notify(const QString& applicationName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout) {
        Q_UNUSED(icon);
        const uint id = replacesId != 0 ? replacesId : ++lastId_;
        notified.append({applicationName, replacesId, summary, body, actions, hints, expireTimeout, id});
        if (holdNotifyMilliseconds > 0) {
            setDelayedReply(true);
            const QDBusMessage reply = message().createReply(QVariant::fromValue(id));
            QTimer::singleShot(holdNotifyMilliseconds, this,
                               [server = connection(), reply]() mutable { server.send(reply); });
        }
        return id;
    }

    void CloseNotification(uint id) { closed.append(id); }

private:
    QString connectionName() const { return QStringLiteral("fake-notification-server-%1").arg(generation_); }
    QDBusConnection bus() const { return QDBusConnection(connectionName()); }

    void publish() {
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName());
        published_ = connection.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
                     connection.registerService(kService);
    }

    void unpublish() {
        QDBusConnection connection = bus();
        connection.unregisterService(kService);
        connection.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(connectionName());
        published_ = false;
    }

    QStringList capabilities_;
    uint lastId_ = 0;
    int generation_ = 0;
    bool published_ = false;
};
