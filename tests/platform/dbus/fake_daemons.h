/*
 * Serves D-Bus properties and method replies from plain public fields, so a test sets a field and
 * the next call from the code under test reads it. FakeDaemons owns the served objects, moves them
 * to its thread and exports them over one connection. Its publish methods export the objects first
 * and claim the service name last, so a client that sees the name finds the objects in place.
 * Until a publish method runs, the bus looks as if the daemon were not installed.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

// Stand-ins for UPower, power-profiles-daemon and logind, published on the private bus that the tests'
// system bus points at. They answer from their own thread, since the backends under test block
// the test's thread while they wait for the reply. Set their fields between calls only.

class FakeUPowerDevice : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.Device")
    Q_PROPERTY(uint Type MEMBER type)
    Q_PROPERTY(bool IsPresent MEMBER isPresent)
    Q_PROPERTY(bool PowerSupply MEMBER isPowerSupply)
    Q_PROPERTY(double Percentage MEMBER percentage)
    Q_PROPERTY(uint State MEMBER state)
    Q_PROPERTY(qlonglong TimeToEmpty MEMBER secondsToEmpty)
    Q_PROPERTY(qlonglong TimeToFull MEMBER secondsToFull)
    Q_PROPERTY(bool Online MEMBER isOnline)
    Q_PROPERTY(QString NativePath MEMBER nativePath)

public:
    // These numbers are UPower's own values for Type and State as they travel over the bus, so
    // they cannot be renumbered freely.
    static constexpr uint kTypeLinePower = 1;
    static constexpr uint kTypeBattery = 2;
    static constexpr uint kTypeMouse = 5;
    static constexpr uint kStateCharging = 1;
    static constexpr uint kStateDischarging = 2;
    static constexpr uint kStateFullyCharged = 4;

    // The defaults describe a present battery that powers the machine, so a test sets only what
    // differs; a mouse, for one, needs its type changed and isPowerSupply cleared.
    uint type = kTypeBattery;
    bool isPresent = true;
    bool isPowerSupply = true;
    double percentage = 0;
    uint state = 0;
    // Both times are in seconds, and 0 is UPower's way of saying that the time is not known.
    qlonglong secondsToEmpty = 0;
    qlonglong secondsToFull = 0;
    bool isOnline = false;
    QString nativePath;
};

// The slot names are the method names on the bus, so renaming one makes the client's call fail as
// an unknown method.
class FakeUPower : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery MEMBER isOnBattery)
    Q_PROPERTY(bool LidIsClosed MEMBER lidIsClosed)
    Q_PROPERTY(bool LidIsPresent MEMBER lidIsPresent)

public:
    bool isOnBattery = false;
    bool lidIsClosed = false;
    bool lidIsPresent = false;
    // Only what EnumerateDevices answers. publishUPower exports the battery, mouse and line power
    // objects regardless, but a client that enumerates learns of just the paths listed here.
    QList<QDBusObjectPath> devices;
    QString criticalAction = QStringLiteral("HybridSleep");

public Q_SLOTS:
    QList<QDBusObjectPath> EnumerateDevices() const { return devices; }
    QString GetCriticalAction() const { return criticalAction; }
};

// Has no methods of its own: the profile is read through the standard D-Bus properties interface,
// which Qt serves for the exported property.
class FakePowerProfiles : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile MEMBER activeProfile)

public:
    QString activeProfile = QStringLiteral("balanced");
};

// logind's manager: the lid flag and the caller's session. Its signals are sent with emitSignal.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
    Q_PROPERTY(bool LidClosed MEMBER lidClosed)

public:
    static inline const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");
    bool lidClosed = false;

public Q_SLOTS:
    // Answers the same path whatever session id is asked for, so the caller needs no real login
    // session. publishLogind exports no object at that path; signals can still be sent from it
    // with emitSignal.
    QDBusObjectPath GetSession(const QString&) const { return QDBusObjectPath(kSessionPath); }
};

class FakeDaemons {
public:
    static inline const QString kBatteryPath = QStringLiteral("/org/freedesktop/UPower/devices/battery_BAT0");
    static inline const QString kMousePath = QStringLiteral("/org/freedesktop/UPower/devices/mouse_hid_0");
    static inline const QString kLinePowerPath = QStringLiteral("/org/freedesktop/UPower/devices/line_power_AC");

    // The objects change threads before anything is published, so the first call already finds
    // them on the thread that answers. The connection has a name of its own, which keeps it apart
    // from the connection the backends use.
    explicit FakeDaemons(const QString& busAddress)
        : bus_(QDBusConnection::connectToBus(busAddress, QStringLiteral("kestrin-fake-daemons"))) {
        for (QObject* object : objects()) object->moveToThread(&thread_);
        thread_.start();
    }

    // The names go first so that clients stop finding the daemons, then the connection closes, and
    // last the thread is ended and waited for. The wait matters: the thread and the objects living
    // on it are members, and a QThread must not be destroyed while it runs.
    ~FakeDaemons() {
        unpublish();
        QDBusConnection::disconnectFromBus(bus_.name());
        thread_.quit();
        thread_.wait();
    }

    FakeDaemons(const FakeDaemons&) = delete;
    FakeDaemons& operator=(const FakeDaemons&) = delete;

    bool isConnected() const { return bus_.isConnected(); }

    // Stops at the first registration that fails and answers false, in which case the service name
    // is never claimed.
    bool publishUPower() {
        constexpr auto kExport = QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots;
        return bus_.registerObject("/org/freedesktop/UPower", &upower, kExport) &&
               bus_.registerObject("/org/freedesktop/UPower/devices/DisplayDevice", &display, kExport) &&
               bus_.registerObject(kBatteryPath, &battery, kExport) &&
               bus_.registerObject(kMousePath, &mouse, kExport) &&
               bus_.registerObject(kLinePowerPath, &linePower, kExport) &&
               bus_.registerService("org.freedesktop.UPower");
    }

    bool publishLogind() {
        return bus_.registerObject("/org/freedesktop/login1", &logind,
                                   QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots) &&
               bus_.registerService("org.freedesktop.login1");
    }

    // Takes a well-known name (a screen saver's) so that signals sent from here come from its owner.
    bool ownName(const QString& name) { return bus_.registerService(name); }

    // Sends a signal from the daemons' connection, the owner of their names.
    bool emitSignal(const QString& path, const QString& interface, const QString& name,
                    const QVariantList& arguments) {
        // The signal names no destination, so it reaches whoever has subscribed to it. A true
        // result means that the message was queued, not that it was received.
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        return bus_.send(message);
    }

    bool publishPowerProfiles() {
        return bus_.registerObject("/net/hadess/PowerProfiles", &powerProfiles,
                                   QDBusConnection::ExportAllProperties) &&
               bus_.registerService("net.hadess.PowerProfiles");
    }

    // Can run whether or not a daemon was published, since removing an absent name or object has
    // no effect. UnregisterTree also removes the device objects below UPower's path. Names taken
    // with ownName are not released here; they go when the connection closes.
    void unpublish() {
        bus_.unregisterService("org.freedesktop.UPower");
        bus_.unregisterService("net.hadess.PowerProfiles");
        bus_.unregisterService("org.freedesktop.login1");
        for (const char* path :
             {"/org/freedesktop/UPower", "/net/hadess/PowerProfiles", "/org/freedesktop/login1"})
            bus_.unregisterObject(path, QDBusConnection::UnregisterTree);
    }

    FakeUPower upower;
    FakeUPowerDevice display;
    FakeUPowerDevice battery;
    FakeUPowerDevice mouse;
    FakeUPowerDevice linePower;
    FakePowerProfiles powerProfiles;
    FakeLogind logind;

private:
    // A new fake has to be added to this list. Left out, it would stay on the test's thread and
    // could not answer while a backend blocks that thread.
    QList<QObject*> objects() { return {&upower, &display, &battery, &mouse, &linePower, &powerProfiles, &logind}; }

    QThread thread_;
    QDBusConnection bus_;
};

// True when the system bus address names a socket that does not exist: the runs that show the
// backends giving up at once without a bus.
inline bool systemBusPointsNowhere() {
    // An unset variable or another kind of address answers false. For "unix:path=/nowhere/bus" the
    // file looked for is "/nowhere/bus".
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    const QString prefix = QStringLiteral("unix:path=");
    return address.startsWith(prefix) && !QFileInfo::exists(address.mid(prefix.size()));
}
