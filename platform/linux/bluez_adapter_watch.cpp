/*
 * Follows the Bluetooth adapter over D-Bus and keeps one radio state, announced through
 * stateChanged when it moves. open() subscribes and then calls ask(), which reads BlueZ's object
 * tree, remembers the first adapter's path and sets the state from its Powered property. After
 * that, property changes on that path set the state directly, while an adapter coming or going, or
 * the service registering again, leads to a new ask(). Errors of requests sent through call()
 * reach the state by way of noteError.
 */
#include "platform/linux/bluez_adapter_watch.h"

#include "platform/linux/system_bus.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QPointer>

namespace {

const QString kPropertiesChanged = QStringLiteral("PropertiesChanged");
const QString kPowered = QStringLiteral("Powered");

}  // namespace

BlueZAdapterWatch::BlueZAdapterWatch(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

BlueZAdapterWatch::~BlueZAdapterWatch() = default;

void BlueZAdapterWatch::open() {
    // A second call does nothing, which keeps the signals from being connected twice.
    if (opened_) return;
    opened_ = true;
    if (!bus_.isConnected()) {
        // Reported on a later turn, as every other answer is.
        QMetaObject::invokeMethod(
            this, [this] { setState(BluetoothRadioState::unsupported); }, Qt::QueuedConnection);
        return;
    }
    serviceWatcher_ = std::make_unique<QDBusServiceWatcher>(
        BlueZ::kService, bus_,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    connect(serviceWatcher_.get(), &QDBusServiceWatcher::serviceRegistered, this, &BlueZAdapterWatch::ask);
    connect(serviceWatcher_.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        // With the path cleared, onPropertiesChanged ignores what it gets, and onObjectsChanged
        // reacts to whichever adapter appears next.
        adapterPath_.clear();
        setState(BluetoothRadioState::unsupported);
    });
    // Naming the service makes Qt take these only from the name's current owner.
    for (const char* member : {"InterfacesAdded", "InterfacesRemoved"}) {
        bus_.connect(BlueZ::kService, BlueZ::kRootPath, BlueZ::kObjectManager, QLatin1String(member), this,
                     SLOT(onObjectsChanged(QDBusMessage)));
    }
    // The empty path matches every BlueZ object, as the adapter's path is not known yet. The match
    // on the first argument narrows this to the adapter interface, and onPropertiesChanged
    // compares the path.
    bus_.connect(BlueZ::kService, QString(), SystemBus::kPropertiesInterface, kPropertiesChanged,
                 {BlueZ::kAdapter}, QString(), this, SLOT(onPropertiesChanged(QDBusMessage)));
    // Asked after subscribing, so a change made while the answer is under way is still signalled.
    ask();
}

void BlueZAdapterWatch::call(const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments, QObject* context,
                             std::function<void(std::optional<QVariantList>)> done) {
    QDBusMessage message = QDBusMessage::createMethodCall(BlueZ::kService, path, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kCallTimeoutMilliseconds), this);
    // `done` runs at most once, with nothing on an error, and not at all when `context` or this
    // object is gone by then.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, context = QPointer<QObject>(context), done = std::move(done)](QDBusPendingCallWatcher* reply) {
                reply->deleteLater();
                // Noted before the context check, so the radio state learns of a refusal even when
                // the caller is gone, and is already set when `done` runs.
                if (reply->isError()) noteError(reply->error());
                if (!context) return;
                if (reply->isError()) return done(std::nullopt);
                done(reply->reply().arguments());
            });
}

void BlueZAdapterWatch::ask() {
    call(BlueZ::kRootPath, BlueZ::kObjectManager, QStringLiteral("GetManagedObjects"), {}, this,
         [this](std::optional<QVariantList> reply) {
             if (!reply) return;  // the error set the state
             // first() needs a non-empty list. An empty reply, one of another shape and a tree
             // without an adapter all end as unsupported.
             const auto objects = reply->isEmpty() ? std::nullopt : BlueZ::managedObjects(reply->first());
             const auto adapter = objects ? BlueZ::firstAdapter(*objects) : std::nullopt;
             if (!adapter) {
                 adapterPath_.clear();
                 return setState(BluetoothRadioState::unsupported);
             }
             adapterPath_ = *adapter;
             // A Powered that is missing or not a Boolean counts as off.
             const bool powered = BlueZ::boolean(objects->value(*adapter).value(BlueZ::kAdapter), kPowered).value_or(false);
             setState(powered ? BluetoothRadioState::poweredOn : BluetoothRadioState::poweredOff);
         });
}

void BlueZAdapterWatch::noteError(const QDBusError& error) {
    const BluetoothRadioState state = BlueZ::stateOfError(error);
    // Only a refusal says something new about the radio; a failed call of another kind leaves the
    // adapter's state as it was, except for the first question, which sets it.
    if (state == BluetoothRadioState::unauthorized || state_ == BluetoothRadioState::unknown) setState(state);
}

void BlueZAdapterWatch::onObjectsChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() != 2 || arguments.first().metaType() != QMetaType::fromType<QDBusObjectPath>()) return;
    const QString path = arguments.first().value<QDBusObjectPath>().path();
    bool concernsAdapter = false;
    if (message.member() == QLatin1String("InterfacesAdded")) {
        concernsAdapter = BlueZ::interfaces(arguments.at(1)).value_or(BlueZ::Interfaces{}).contains(BlueZ::kAdapter);
    } else {
        // Removed interfaces come as a plain list of names, without properties, so no decoding is
        // needed.
        concernsAdapter = arguments.at(1).toStringList().contains(BlueZ::kAdapter);
    }
    // Once an adapter is chosen, others coming or going are ignored. The tree is read afresh, so
    // when the chosen one goes, ask() can move on to another.
    if (concernsAdapter && (adapterPath_.isEmpty() || path == adapterPath_)) ask();
}

void BlueZAdapterWatch::onPropertiesChanged(const QDBusMessage& message) {
    // Drops changes of other adapters, and all changes while no adapter is chosen.
    if (message.path() != adapterPath_ || adapterPath_.isEmpty()) return;
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2) return;
    const auto changed = BlueZ::properties(arguments.at(1));
    if (!changed) return;
    // The signal may carry other properties only; without Powered the state stays as it was.
    if (const auto powered = BlueZ::boolean(*changed, kPowered))
        setState(*powered ? BluetoothRadioState::poweredOn : BluetoothRadioState::poweredOff);
}

void BlueZAdapterWatch::setState(BluetoothRadioState state) {
    if (state == state_) return;
    // Stored before the signal, which carries no value, so slots must read the state themselves.
    state_ = state;
    Q_EMIT stateChanged();
}
