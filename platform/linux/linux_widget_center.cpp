/*
 * Sends reload requests to the widget program over D-Bus and asks it for the placed widgets. The
 * reloads are sent without waiting for an answer, while currentConfigurations makes an
 * asynchronous call, decodes the reply with configurationsIn and queues the callback on the
 * context object. A missing connection, an error reply or a reply of another shape all reach the
 * callback as an empty list.
 */
#include "platform/linux/linux_widget_center.h"

#include "platform/widget_center_bus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>

namespace {

// When this time runs out the pending call finishes with an error reply, which configurationsIn
// turns into an empty list.
constexpr int kAskTimeoutMilliseconds = 2000;

QDBusMessage call(const char* method) {
    QDBusMessage message = QDBusMessage::createMethodCall(WidgetCenterBus::kService, WidgetCenterBus::kPath,
                                                          WidgetCenterBus::kInterface, method);
    // Redrawing is no reason to start the widget program.
    message.setAutoStartService(false);
    return message;
}

}  // namespace

LinuxWidgetCenter::LinuxWidgetCenter(QDBusConnection bus) : bus_(std::move(bus)) {}

void LinuxWidgetCenter::reloadAllTimelines() {
    if (bus_.isConnected()) bus_.send(call(WidgetCenterBus::kReloadAll));
}

void LinuxWidgetCenter::reloadTimelines(const QString& kind) {
    if (!bus_.isConnected()) return;
    QDBusMessage message = call(WidgetCenterBus::kReloadKind);
    message << kind;
    bus_.send(message);
}

void LinuxWidgetCenter::currentConfigurations(QObject* context,
                                              std::function<void(const QList<WidgetConfiguration>&)> done) {
    // The context may be destroyed while the call is pending. The guarded pointer then turns null
    // and the callback is dropped.
    const QPointer<QObject> receiver = context;
    if (!receiver) return;
    if (!bus_.isConnected()) {
        // Queued although the answer is already known, so the callback does not run before this
        // method has returned.
        QMetaObject::invokeMethod(
            context, [done] { done({}); }, Qt::QueuedConnection);
        return;
    }
    auto* watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(call(WidgetCenterBus::kCurrentConfigurations), kAskTimeoutMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [receiver, done](QDBusPendingCallWatcher* answer) {
        // The watcher has no parent, so it is released here, ahead of the early return. Deletion
        // is deferred because the watcher is still emitting its signal.
        answer->deleteLater();
        if (!receiver) return;
        const QList<WidgetConfiguration> configurations = configurationsIn(answer->reply());
        // Handed over on a turn of its own, like every answer.
        QMetaObject::invokeMethod(
            receiver, [done, configurations] { done(configurations); }, Qt::QueuedConnection);
    });
}

QList<WidgetConfiguration> LinuxWidgetCenter::configurationsIn(const QDBusMessage& reply) {
    // The signature is checked before decoding because the loop below relies on an array of
    // structures that start with the kind and the family.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != WidgetCenterBus::kConfigurationsSignature ||
        reply.arguments().size() != 1)
        return {};
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    QList<WidgetConfiguration> configurations;
    list.beginArray();
    while (!list.atEnd()) {
        WidgetConfiguration configuration;
        list.beginStructure();
        list >> configuration.kind >> configuration.family;
        list.endStructure();
        configurations.append(configuration);
    }
    list.endArray();
    return configurations;
}
