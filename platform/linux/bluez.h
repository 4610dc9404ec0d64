#pragma once

#include "platform/bluetooth_radio.h"

#include <QByteArray>
#include <QDBusError>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// BlueZ on the system bus: its names, and the decoding of what it sends. Every value is checked
// for its type before it is used: a property of another type counts as absent.
namespace BlueZ {

inline const QString kService = QStringLiteral("org.bluez");
inline const QString kRootPath = QStringLiteral("/");
inline const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
inline const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
inline const QString kDevice = QStringLiteral("org.bluez.Device1");
inline const QString kBattery = QStringLiteral("org.bluez.Battery1");
// The Bluetooth SIG's Battery Service, in BlueZ's long form.
inline const QString kBatteryServiceUUID = QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb");
// The company identifier whose manufacturer data the readers want (little-endian on the air).
constexpr quint16 kAppleCompanyID = 0x004C;

// Interface name → properties, of one object.
using Interfaces = QMap<QString, QVariantMap>;
// Object path → its interfaces, as GetManagedObjects answers.
using Objects = QMap<QString, Interfaces>;

// The answer of GetManagedObjects (its first reply argument); none when it has another shape.
std::optional<Objects> managedObjects(const QVariant& argument);
// The interfaces of InterfacesAdded's second argument; none when it has another shape.
std::optional<Interfaces> interfaces(const QVariant& argument);
// An a{sv} of properties (PropertiesChanged's second argument); none when it has another shape.
std::optional<QVariantMap> properties(const QVariant& argument);

// The path of the first adapter, in path order.
std::optional<QString> firstAdapter(const Objects& objects);

// What an error reply says of the radio: a refusal (the bus policy's AccessDenied, BlueZ's
// NotAuthorized) is unauthorized, anything else (no service, no object) unsupported.
BluetoothRadioState stateOfError(const QDBusError& error);

// Typed property readers.
std::optional<QString> text(const QVariantMap& properties, const QString& key);
std::optional<bool> boolean(const QVariantMap& properties, const QString& key);
std::optional<quint8> byte(const QVariantMap& properties, const QString& key);
std::optional<QStringList> texts(const QVariantMap& properties, const QString& key);

// The manufacturer data of the wanted company from a ManufacturerData value (a{qv}, each value an
// array of bytes), with its company identifier put back in front as the advertisement had it
// (BlueZ gives the data without it); none when absent or of another shape.
std::optional<QByteArray> appleManufacturerData(const QVariant& manufacturerData);

}  // namespace BlueZ
