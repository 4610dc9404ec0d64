#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>

// A stand-in for BlueZ on the private bus the tests' system bus points at: the object manager at
// "/" with the objects a test sets, and every method of every object answered (and recorded) from
// its own thread, since some readers block the test's thread while they wait. A test sets its
// fields between calls, under `mutex`, and sends BlueZ's signals with emitSignal.
using FakeInterfaces = QMap<QString, QVariantMap>;
using FakeObjects = QMap<QDBusObjectPath, FakeInterfaces>;
using FakeManufacturerData = QMap<quint16, QDBusVariant>;
Q_DECLARE_METATYPE(FakeInterfaces)
Q_DECLARE_METATYPE(FakeObjects)
Q_DECLARE_METATYPE(FakeManufacturerData)

class FakeBlueZ final : public QDBusVirtualObject {
    Q_OBJECT

public:
    static inline const QString kAdapterPath = QStringLiteral("/org/bluez/hci0");

    static void registerTypes() {
        qDBusRegisterMetaType<FakeInterfaces>();
        qDBusRegisterMetaType<FakeObjects>();
        qDBusRegisterMetaType<FakeManufacturerData>();
    }

    // The ManufacturerData value of one company, as BlueZ sends it (without the company identifier).
    static QVariant manufacturerData(quint16 company, const QVariant& data) {
        return QVariant::fromValue(FakeManufacturerData{{company, QDBusVariant(data)}});
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QMutexLocker lock(&mutex);
        calls.append(message.member());
        if (message.member() == QLatin1String("SetDiscoveryFilter")) filters.append(message.arguments());
        if (errors.contains(message.member())) {
            connection.send(message.createErrorReply(errors.value(message.member()), QStringLiteral("refused")));
            return true;
        }
        if (message.member() == QLatin1String("GetManagedObjects")) {
            connection.send(message.createReply(QVariant::fromValue(objects)));
            return true;
        }
        connection.send(message.createReply());
        return true;
    }

    int count(const QString& member) {
        QMutexLocker lock(&mutex);
        return int(calls.count(member));
    }

    QMutex mutex;
    FakeObjects objects;
    QMap<QString, QString> errors;  // method → error name
    QStringList calls;
    QList<QVariantList> filters;
};

// The fake's own connection, which owns "org.bluez", on a thread of its own.
class FakeBlueZBus {
public:
    explicit FakeBlueZBus(const QString& address)
        : bus_(QDBusConnection::connectToBus(address, QStringLiteral("kestrin-fake-bluez"))) {
        FakeBlueZ::registerTypes();
        bluez.moveToThread(&thread_);
        thread_.start();
    }

    ~FakeBlueZBus() {
        unpublish();
        QDBusConnection::disconnectFromBus(bus_.name());
        thread_.quit();
        thread_.wait();
    }

    FakeBlueZBus(const FakeBlueZBus&) = delete;
    FakeBlueZBus& operator=(const FakeBlueZBus&) = delete;

    // Registered from the fake's own thread: the bus gives the object a child there, which it could
    // not parent (and so leaked) from the test's thread.
    bool publish() {
        bool registered = false;
        QMetaObject::invokeMethod(
            &bluez,
            [&] { registered = bus_.registerVirtualObject(QStringLiteral("/"), &bluez, QDBusConnection::SubPath); },
            Qt::BlockingQueuedConnection);
        return registered && bus_.registerService(QStringLiteral("org.bluez"));
    }

    void unpublish() {
        bus_.unregisterService(QStringLiteral("org.bluez"));
        bus_.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    }

    bool emitSignal(const QString& path, const QString& interface, const QString& name, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        return bus_.send(message);
    }

    // A device's properties changed, as BlueZ signals it.
    bool emitDeviceChange(const QString& path, const QVariantMap& changed) {
        return emitSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                          {QStringLiteral("org.bluez.Device1"), changed, QStringList{}});
    }

    bool emitDeviceAdded(const QString& path, const QVariantMap& device) {
        return emitSignal(QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                          QStringLiteral("InterfacesAdded"),
                          {QVariant::fromValue(QDBusObjectPath(path)),
                           QVariant::fromValue(FakeInterfaces{{QStringLiteral("org.bluez.Device1"), device}})});
    }

    FakeBlueZ bluez;

private:
    QThread thread_;
    QDBusConnection bus_;
};
