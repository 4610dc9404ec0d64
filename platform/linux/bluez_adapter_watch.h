#pragma once

#include "platform/bluetooth_radio.h"
#include "platform/linux/bluez.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>

class QDBusMessage;
class QDBusServiceWatcher;

// Follows the state of BlueZ's first adapter: no system bus, no BlueZ or no adapter is
// unsupported at once; a refused call is unauthorized; otherwise the adapter's "Powered". It asks
// once when opened and again whenever BlueZ starts, or an adapter comes or goes, and takes
// "Powered" changes as they come. Signals count only from the owner of BlueZ's name. Main thread.
class BlueZAdapterWatch : public QObject {
    Q_OBJECT

public:
    static constexpr int kCallTimeoutMilliseconds = 2000;

    explicit BlueZAdapterWatch(QDBusConnection bus, QObject* parent = nullptr);
    ~BlueZAdapterWatch() override;

    BluetoothRadioState state() const { return state_; }
    // The adapter's object path; empty without one.
    QString adapterPath() const { return adapterPath_; }
    QDBusConnection bus() const { return bus_; }

    void open();
    // An error reply to a call of ours: a refusal turns the state to unauthorized.
    void noteError(const QDBusError& error);

    // Calls BlueZ without blocking; `done` gets the reply's arguments, or nothing after an error
    // reply (already noted) or a time-out. Nothing runs after `context` is gone.
    void call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments,
              QObject* context, std::function<void(std::optional<QVariantList>)> done);

Q_SIGNALS:
    void stateChanged();

private Q_SLOTS:
    void onObjectsChanged(const QDBusMessage& message);
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void ask();
    void setState(BluetoothRadioState state);

    QDBusConnection bus_;
    std::unique_ptr<QDBusServiceWatcher> serviceWatcher_;
    BluetoothRadioState state_ = BluetoothRadioState::unknown;
    QString adapterPath_;
    bool opened_ = false;
};
