/*
 * Turns BlueZ's D-Bus objects and signals into LE advertisements, a list of connected devices that
 * offer the battery service, and a JSON report of connected devices with a known charge. A scan is
 * a chain of asynchronous calls, first the filter and then the discovery, and their replies
 * compare the scan number they were started with to the current one, so a stopped scan is not
 * resumed. Signals about devices feed two steps in a fixed order: learn the sender's name, then
 * report its data. The battery list and the report are each built from a single GetManagedObjects
 * reply.
 */
#include "platform/linux/linux_bluetooth_radio.h"

#include "platform/linux/system_bus.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kInterfacesAdded = QStringLiteral("InterfacesAdded");
const QString kInterfacesRemoved = QStringLiteral("InterfacesRemoved");
const QString kPropertiesChanged = QStringLiteral("PropertiesChanged");
const QString kManufacturerData = QStringLiteral("ManufacturerData");
const QString kName = QStringLiteral("Name");
const QString kAlias = QStringLiteral("Alias");
const QString kAddress = QStringLiteral("Address");
const QString kConnected = QStringLiteral("Connected");
const QString kPercentage = QStringLiteral("Percentage");
const QString kGetManagedObjects = QStringLiteral("GetManagedObjects");

// The first argument as an object path; empty when it is something else.
QString pathArgument(const QVariantList& arguments) {
    // The empty test comes first because first() needs an argument to return. A plain string is
    // turned away too, even when it looks like a path.
    if (arguments.isEmpty() || arguments.first().metaType() != QMetaType::fromType<QDBusObjectPath>()) return {};
    return arguments.first().value<QDBusObjectPath>().path();
}

// A failed call and a reply without arguments both end as nullopt, so a caller can tell them from
// a BlueZ that answered with no objects.
std::optional<BlueZ::Objects> objectsOfReply(const std::optional<QVariantList>& reply) {
    if (!reply || reply->isEmpty()) return std::nullopt;
    return BlueZ::managedObjects(reply->first());
}

// A device counts as not connected when no boolean can be read from its map. Objects without a
// device interface arrive here as an empty map and drop out the same way.
bool isConnected(const QVariantMap& device) {
    return BlueZ::boolean(device, kConnected).value_or(false);
}

}  // namespace

// --- Advertisements ---

LinuxBluetoothAdvertisements::LinuxBluetoothAdvertisements(QDBusConnection bus, QObject* parent)
    : BluetoothAdvertisements(parent), watch_(std::move(bus)) {
    connect(&watch_, &BlueZAdapterWatch::stateChanged, this, [this] {
        // A radio that is no longer on has ended every discovery.
        if (watch_.state() != BluetoothRadioState::poweredOn) {
            discovering_ = false;
            // The scan number stays as it is: a late reply of this scan finds scanning_ false, and
            // the next startScan() takes a new number.
            if (scanning_) {
                scanning_ = false;
                subscribe(false);
            }
        }
        // Emitted last, so that a listener sees isScanning() already settled and can start a new
        // scan from its slot without the lines above undoing it.
        Q_EMIT stateChanged();
    });
}

void LinuxBluetoothAdvertisements::subscribe(bool on) {
    QDBusConnection bus = watch_.bus();
    const char* added = SLOT(onInterfacesAdded(QDBusMessage));
    const char* removed = SLOT(onInterfacesRemoved(QDBusMessage));
    const char* changed = SLOT(onDeviceProperties(QDBusMessage));
    if (on) {
        bus.connect(BlueZ::kService, BlueZ::kRootPath, BlueZ::kObjectManager, kInterfacesAdded, this, added);
        bus.connect(BlueZ::kService, BlueZ::kRootPath, BlueZ::kObjectManager, kInterfacesRemoved, this, removed);
        // The path is left open because every device object sends this signal from its own path;
        // the match on the first argument keeps out changes to other interfaces.
        bus.connect(BlueZ::kService, QString(), SystemBus::kPropertiesInterface, kPropertiesChanged,
                    {BlueZ::kDevice}, QString(), this, changed);
    } else {
        // Qt drops a subscription only when the arguments are those it was connected with, so
        // these lines must change together with the ones above.
        bus.disconnect(BlueZ::kService, BlueZ::kRootPath, BlueZ::kObjectManager, kInterfacesAdded, this, added);
        bus.disconnect(BlueZ::kService, BlueZ::kRootPath, BlueZ::kObjectManager, kInterfacesRemoved, this, removed);
        bus.disconnect(BlueZ::kService, QString(), SystemBus::kPropertiesInterface, kPropertiesChanged,
                       {BlueZ::kDevice}, QString(), this, changed);
    }
}

// Does nothing while the radio is off, and the wish is not remembered: the caller has to ask again
// once the state is poweredOn. From here on isScanning() is true, even before BlueZ has agreed to
// discover.
void LinuxBluetoothAdvertisements::startScan() {
    if (scanning_ || watch_.state() != BluetoothRadioState::poweredOn) return;
    scanning_ = true;
    // The replies keep this number by value. Start, stop and start again gives 1, 2 and 3, so a
    // reply that carries 1 no longer matches.
    const quint64 scan = ++scan_;
    // Subscribed before the first call goes out, so a device that appears while the calls are on
    // their way is not missed.
    subscribe(true);
    // The names of the devices BlueZ knows already; their cached data is not an advertisement.
    watch_.call(BlueZ::kRootPath, BlueZ::kObjectManager, kGetManagedObjects, {}, this,
                [this](std::optional<QVariantList> reply) {
                    const auto objects = objectsOfReply(reply);
                    // A failed listing costs only the names; the scan itself goes on.
                    if (!objects) return;
                    for (auto object = objects->cbegin(); object != objects->cend(); ++object) {
                        if (object->contains(BlueZ::kDevice)) learnName(object.key(), object->value(BlueZ::kDevice));
                    }
                });
    const QVariantMap filter{{QStringLiteral("Transport"), QStringLiteral("le")},
                             {QStringLiteral("DuplicateData"), true}};
    // A filter BlueZ does not take still leaves a scan worth having.
    watch_.call(watch_.adapterPath(), BlueZ::kAdapter, QStringLiteral("SetDiscoveryFilter"), {filter}, this,
                [this, scan](std::optional<QVariantList>) {
                    // Both tests are needed: the number does not change when the radio goes off,
                    // and the flag alone would be true again for a later scan.
                    if (scan == scan_ && scanning_) startDiscovery(scan);
                });
}

void LinuxBluetoothAdvertisements::startDiscovery(quint64 scan) {
    // Kept for the reply, so that a late StopDiscovery goes to the adapter the discovery was
    // started on.
    const QString adapter = watch_.adapterPath();
    watch_.call(adapter, BlueZ::kAdapter, QStringLiteral("StartDiscovery"), {}, this,
                [this, scan, adapter](std::optional<QVariantList> reply) {
                    if (!reply) {
                        // Refused: the watch turned the state to unauthorized; other failures
                        // leave the scan without discovery.
                        if (watch_.state() == BluetoothRadioState::unauthorized && scan == scan_) {
                            scanning_ = false;
                            subscribe(false);
                        }
                        // After other failures scanning_ and the subscriptions stay, so
                        // manufacturer data that BlueZ still signals is reported until stopScan().
                        return;
                    }
                    discovering_ = true;
                    // Stopped while the call was on its way: end the discovery just started.
                    if (scan != scan_ || !scanning_) {
                        discovering_ = false;
                        watch_.call(adapter, BlueZ::kAdapter, QStringLiteral("StopDiscovery"), {}, this,
                                    [](std::optional<QVariantList>) {});
                    }
                });
}

void LinuxBluetoothAdvertisements::stopScan() {
    if (!scanning_) return;
    scanning_ = false;
    ++scan_;
    subscribe(false);
    // While StartDiscovery is unanswered there is nothing to end yet; its reply sees the new scan
    // number and sends the StopDiscovery itself.
    if (!discovering_) return;
    discovering_ = false;
    watch_.call(watch_.adapterPath(), BlueZ::kAdapter, QStringLiteral("StopDiscovery"), {}, this,
                [](std::optional<QVariantList>) {});
}

// A change that carries no Name leaves the known one in place. Names also outlast a scan, ready
// for the next.
void LinuxBluetoothAdvertisements::learnName(const QString& path, const QVariantMap& device) {
    if (const auto name = BlueZ::text(device, kName)) names_.insert(path, *name);
}

// Callers run learnName() first, so a name in the same message already goes out with its data. The
// scanning_ test stops data that arrives when no scan is wanted, and a change without manufacturer
// data, such as signal strength alone, is no advertisement.
void LinuxBluetoothAdvertisements::report(const QString& path, const QVariantMap& device) {
    if (!scanning_ || !device.contains(kManufacturerData)) return;
    const auto data = BlueZ::appleManufacturerData(device.value(kManufacturerData));
    if (!data) return;
    // An unknown name does not hold the advertisement back; it goes out with nullopt.
    const auto name = names_.constFind(path);
    Q_EMIT advertised(*data, name == names_.cend() ? std::nullopt : std::optional<QString>(*name));
}

void LinuxBluetoothAdvertisements::onInterfacesAdded(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    const QString path = pathArgument(arguments);
    if (path.isEmpty() || arguments.size() != 2) return;
    const auto interfaces = BlueZ::interfaces(arguments.at(1));
    // Other interfaces can be added to an object too, for example a battery on a device already
    // known; those carry no device properties to report.
    if (!interfaces || !interfaces->contains(BlueZ::kDevice)) return;
    const QVariantMap device = interfaces->value(BlueZ::kDevice);
    learnName(path, device);
    report(path, device);
}

void LinuxBluetoothAdvertisements::onInterfacesRemoved(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // The name goes only when the device interface itself does; losing just the battery interface
    // keeps it.
    if (arguments.size() == 2 && arguments.at(1).toStringList().contains(BlueZ::kDevice))
        names_.remove(pathArgument(arguments));
}

void LinuxBluetoothAdvertisements::onDeviceProperties(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // The arguments are the interface's name, the changed values and the names of invalidated
    // properties. The device's path is not among them, so it is taken from the message.
    if (arguments.size() < 2 || arguments.first().toString() != BlueZ::kDevice) return;
    const auto changed = BlueZ::properties(arguments.at(1));
    if (!changed) return;
    learnName(message.path(), *changed);
    report(message.path(), *changed);
}

// --- LE peripherals with a battery ---

LinuxBluetoothBatteryPeripherals::LinuxBluetoothBatteryPeripherals(QDBusConnection bus, QObject* parent)
    : BluetoothBatteryPeripherals(parent), watch_(std::move(bus)) {
    connect(&watch_, &BlueZAdapterWatch::stateChanged, this, &BluetoothRadio::stateChanged);
}

// `done` also runs with an empty list when the call failed, so the caller cannot tell a failure
// from no peripherals.
void LinuxBluetoothBatteryPeripherals::retrieveConnected(QObject* context,
                                                         std::function<void(QList<BatteryPeripheral>)> done) {
    watch_.call(BlueZ::kRootPath, BlueZ::kObjectManager, kGetManagedObjects, {}, context,
                [done = std::move(done)](std::optional<QVariantList> reply) {
                    const auto objects = objectsOfReply(reply);
                    done(objects ? batteryPeripherals(*objects) : QList<BatteryPeripheral>{});
                });
}

QList<BatteryPeripheral> LinuxBluetoothBatteryPeripherals::batteryPeripherals(const BlueZ::Objects& objects) {
    QList<BatteryPeripheral> peripherals;
    for (const BlueZ::Interfaces& object : objects) {
        const QVariantMap device = object.value(BlueZ::kDevice);
        if (!isConnected(device)) continue;
        const QStringList uuids = BlueZ::texts(device, QStringLiteral("UUIDs")).value_or(QStringList{});
        // UUIDs are hexadecimal text, so the case of the letters must not decide the match.
        if (!uuids.contains(BlueZ::kBatteryServiceUUID, Qt::CaseInsensitive)) continue;
        const auto address = BlueZ::text(device, kAddress);
        // The address is the peripheral's identity, so a device without one is left out.
        if (!address) continue;
        BatteryPeripheral peripheral{*address, BlueZ::text(device, kName), std::nullopt};
        // The level is one raw byte, as in the GATT characteristic: 85 percent becomes 0x55.
        // Without a percentage the peripheral is still listed, with no level.
        if (const auto percent = BlueZ::byte(object.value(BlueZ::kBattery), kPercentage))
            peripheral.level = QByteArray(1, char(*percent));
        peripherals.append(peripheral);
    }
    return peripherals;
}

// --- The report ---

namespace {

// The report's word for the kind of device, from BlueZ's icon name.
std::optional<QString> minorType(const std::optional<QString>& icon) {
    if (!icon) return std::nullopt;
    if (*icon == QLatin1String("input-mouse")) return QStringLiteral("Mouse");
    if (*icon == QLatin1String("input-keyboard")) return QStringLiteral("Keyboard");
    if (*icon == QLatin1String("audio-headset") || *icon == QLatin1String("audio-headphones"))
        return QStringLiteral("Headphones");
    // For other icons the report leaves the kind out and still lists the device.
    return std::nullopt;
}

}  // namespace

std::optional<QByteArray> LinuxBluetoothReport::document(double) {
    const auto reply = SystemBus::call(BlueZ::kService, BlueZ::kRootPath, BlueZ::kObjectManager, kGetManagedObjects);
    const auto objects = objectsOfReply(reply);
    // Nullopt means that BlueZ could not be asked; with no suitable device the result is a
    // document with an empty list.
    if (!objects) return std::nullopt;
    return documentOf(*objects);
}

QByteArray LinuxBluetoothReport::documentOf(const BlueZ::Objects& objects) {
    QJsonArray connected;
    for (const BlueZ::Interfaces& object : objects) {
        const QVariantMap device = object.value(BlueZ::kDevice);
        if (!isConnected(device)) continue;
        const auto percent = BlueZ::byte(object.value(BlueZ::kBattery), kPercentage);
        // Unlike in batteryPeripherals(), a device without a percentage is dropped, and the
        // battery service is not required.
        if (!percent) continue;
        const auto name = BlueZ::text(device, kName) ? BlueZ::text(device, kName) : BlueZ::text(device, kAlias);
        if (!name) continue;
        QJsonObject properties{{"device_batteryLevelMain", QString::number(*percent) + '%'}};
        if (const auto address = BlueZ::text(device, kAddress)) properties["device_address"] = *address;
        if (const auto kind = minorType(BlueZ::text(device, QStringLiteral("Icon")))) properties["device_minorType"] = *kind;
        // Each device is an object of its own with the name as its single key, so two devices of
        // the same name both stay in the list.
        connected.append(QJsonObject{{*name, properties}});
    }
    // All devices go under one controller entry. A mouse named M at 57 percent, with no address or
    // icon, gives
    // {"SPBluetoothDataType":[{"device_connected":[{"M":{"device_batteryLevelMain":"57%"}}]}]}.
    const QJsonObject controller{{"device_connected", connected}};
    return QJsonDocument(QJsonObject{{"SPBluetoothDataType", QJsonArray{controller}}}).toJson(QJsonDocument::Compact);
}
