#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

class WidgetHost;

// The widget program's side of the session-bus contract with the application: reload requests
// and the question of which widgets are placed, answered from the host's cards. A call with other
// arguments than the contract's gets a D-Bus error.
class WidgetReloadService : public QDBusVirtualObject {
    Q_OBJECT

public:
    enum class Registration {
        Serving,        // this process owns the name and serves the object
        AnotherServes,  // another process owns the name
        NoBus,          // no session bus, or the object could not be registered
    };

    explicit WidgetReloadService(WidgetHost& host, QObject* parent = nullptr);

    // Serves the object on `bus` and claims the service name (never queued, never replacing).
    Registration registerOn(QDBusConnection bus);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    WidgetHost& host_;
};
