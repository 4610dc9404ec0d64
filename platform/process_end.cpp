#include "platform/process_end.h"

#include "platform/write_gate.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QMutex>

#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace ProcessEnd {

namespace {

// The bus answers a ping only after the messages sent before it, as one connection's messages
// reach it in order; a bus that does not answer holds the end back no longer than this.
constexpr int kDeliveryWaitMs = 250;

QMutex& connectionsMutex() {
    static QMutex* mutex = new QMutex;
    return *mutex;
}

QList<QDBusConnection>& connections() {
    static auto* list = new QList<QDBusConnection>;
    return *list;
}

void deliverQueuedMessages() {
    QList<QDBusConnection> buses;
    {
        QMutexLocker lock(&connectionsMutex());
        buses = connections();
    }
    for (const QDBusConnection& bus : buses) {
        if (!bus.isConnected()) continue;
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        bus.call(ping, QDBus::Block, kDeliveryWaitMs);
    }
}

}  // namespace

void deliverBeforeTheEnd(const QDBusConnection& bus) {
    QMutexLocker lock(&connectionsMutex());
    for (const QDBusConnection& known : connections())
        if (known.name() == bus.name()) return;
    connections().append(bus);
}

void now(int status) {
    WriteGate::process().close();
    deliverQueuedMessages();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // Ending through _exit skips the leak checker's own run at exit: in the checking build it runs
    // here, while everything still in use is reachable from this stack, and fails the end if it
    // finds memory nothing points to.
    __lsan_do_leak_check();
#endif
    ::_exit(status);
}

}  // namespace ProcessEnd
