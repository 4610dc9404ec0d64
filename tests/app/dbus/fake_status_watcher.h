#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>

// A stand-in for the desktop's status-area watcher and its host: it takes the StatusNotifierWatcher
// name on the bus it is given, records the items that register, forgets an item whose bus name goes
// away, and says a host shows items until told otherwise. Tests read its state from another thread,
// so the recorded items sit behind a mutex.
class FakeStatusWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)

public:
    static inline const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString kPath = QStringLiteral("/StatusNotifierWatcher");

    explicit FakeStatusWatcher(QDBusConnection bus, QObject* parent = nullptr)
        : QObject(parent), bus_(bus), owners_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
        connect(&owners_, &QDBusServiceWatcher::serviceUnregistered, this, &FakeStatusWatcher::ownerGone);
    }

    // Takes the watcher's name and publishes the object; false when either fails.
    bool publish() {
        return bus_.registerObject(kPath, this,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                       QDBusConnection::ExportAllProperties) &&
               bus_.registerService(kService);
    }

    QStringList RegisteredStatusNotifierItems() const {
        QMutexLocker lock(&mutex_);
        return items_;
    }
    bool IsStatusNotifierHostRegistered() const {
        QMutexLocker lock(&mutex_);
        return hostPresent_;
    }
    int ProtocolVersion() const { return 0; }

    // The host goes away or comes back (call on the watcher's thread).
    void setHostPresent(bool present) {
        {
            QMutexLocker lock(&mutex_);
            if (hostPresent_ == present) return;
            hostPresent_ = present;
        }
        if (present)
            Q_EMIT StatusNotifierHostRegistered();
        else
            Q_EMIT StatusNotifierHostUnregistered();
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) {
        // An item gives its bus name, or only its object path on the caller's connection.
        const bool pathOnly = service.startsWith('/');
        const QString owner = pathOnly ? message().service() : service;
        const QString entry = pathOnly ? owner + service : service;
        {
            QMutexLocker lock(&mutex_);
            if (!items_.contains(entry)) items_.append(entry);
        }
        owners_.addWatchedService(owner);
        Q_EMIT StatusNotifierItemRegistered(entry);
    }
    void RegisterStatusNotifierHost(const QString&) { setHostPresent(true); }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    void ownerGone(const QString& owner) {
        QStringList gone;
        {
            QMutexLocker lock(&mutex_);
            for (const QString& entry : std::as_const(items_)) {
                if (entry == owner || entry.startsWith(owner + "/")) gone.append(entry);
            }
            for (const QString& entry : gone) items_.removeAll(entry);
        }
        owners_.removeWatchedService(owner);
        for (const QString& entry : gone) Q_EMIT StatusNotifierItemUnregistered(entry);
    }

    QDBusConnection bus_;
    QDBusServiceWatcher owners_;
    mutable QMutex mutex_;
    QStringList items_;
    bool hostPresent_ = true;
};
