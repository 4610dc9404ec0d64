#include "app/shortcuts_bus_service.h"

#include "app/system_shortcuts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(shortcutsCategory, "app.brightwell.shortcuts")

namespace {

// Questions asked at once are answered at once, each with its own read.
constexpr int kMostConcurrentReads = 4;

}  // namespace

ShortcutsBusService::ShortcutsBusService(QObject* parent) : QObject(parent) {
    workers_.setMaxThreadCount(kMostConcurrentReads);
}

ShortcutsBusService::~ShortcutsBusService() {
    workers_.waitForDone();
}

template <typename Value, typename Ask>
Value ShortcutsBusService::answerLater(Ask ask) {
    setDelayedReply(true);
    // The worker keeps its own copies: the connection is safe to use from any thread, and the
    // request is all it needs to address the reply.
    const QDBusMessage request = message();
    QDBusConnection bus = connection();
    workers_.start([request, bus, ask]() mutable {
        const auto answer = ask();
        bus.send(request.createReply(QVariantList{QVariant::fromValue(answer.value), answer.dialog}));
    });
    return Value{};  // not sent: the reply is delayed
}

qint64 ShortcutsBusService::GetBatteryPercentage(QString& /*dialog*/) {
    return answerLater<qint64>(&SystemShortcuts::getBatteryPercentage);
}

qint64 ShortcutsBusService::GetBatteryHealth(QString& /*dialog*/) {
    return answerLater<qint64>(&SystemShortcuts::getBatteryHealth);
}

qint64 ShortcutsBusService::GetCycleCount(QString& /*dialog*/) {
    return answerLater<qint64>(&SystemShortcuts::getCycleCount);
}

double ShortcutsBusService::GetBatteryTemperature(QString& /*dialog*/) {
    return answerLater<double>(&SystemShortcuts::getBatteryTemperature);
}

namespace SystemShortcuts {

bool registerOnSessionBus() {
    static QPointer<ShortcutsBusService> registered;
    if (registered) return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(shortcutsCategory, "no session bus: the battery shortcuts are not offered");
        return false;
    }
    auto* service = new ShortcutsBusService(QCoreApplication::instance());
    if (!bus.registerObject(kObjectPath, service, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(shortcutsCategory, "could not publish the battery shortcuts' object");
        delete service;
        return false;
    }
    if (!bus.registerService(kServiceName)) {
        qCWarning(shortcutsCategory, "the bus name %s is taken: the battery shortcuts are not offered",
                  kServiceName);
        bus.unregisterObject(kObjectPath);
        delete service;
        return false;
    }
    registered = service;
    return true;
}

}  // namespace SystemShortcuts
