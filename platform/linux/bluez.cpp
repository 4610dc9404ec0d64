/*
 * Decodes BlueZ's D-Bus answers into Qt maps and reads typed values out of them. Compound values
 * arrive as a QDBusArgument that is still to be read, so each decoder has argumentOf compare the
 * signature first and walks the value only when it matches. The property readers compare the exact
 * stored type, so QVariant's own conversions never come into play.
 */
#include "platform/linux/bluez.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace BlueZ {

namespace {

const QString kAccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString kNotAuthorized = QStringLiteral("org.bluez.Error.NotAuthorized");

// A D-Bus argument of exactly `signature`, or none (a plain value or another shape).
std::optional<QDBusArgument> argumentOf(const QVariant& value, const char* signature) {
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
    auto argument = value.value<QDBusArgument>();
    // Checked before any read, since the >> operators return no success flag a caller could test.
    if (argument.currentSignature() != QLatin1String(signature)) return std::nullopt;
    return argument;
}

// Reads an a{sa{sv}} positioned at its start.
Interfaces readInterfaces(const QDBusArgument& argument) {
    Interfaces result;
    // The argument keeps a read position: begin and end calls must pair up, and a key is read
    // before its value.
    argument.beginMap();
    while (!argument.atEnd()) {
        QString name;
        QVariantMap properties;
        argument.beginMapEntry();
        argument >> name >> properties;
        argument.endMapEntry();
        result.insert(name, properties);
    }
    argument.endMap();
    return result;
}

}  // namespace

std::optional<Objects> managedObjects(const QVariant& value) {
    const auto argument = argumentOf(value, "a{oa{sa{sv}}}");
    if (!argument) return std::nullopt;
    Objects objects;
    argument->beginMap();
    while (!argument->atEnd()) {
        QDBusObjectPath path;
        argument->beginMapEntry();
        *argument >> path;
        // Reads on in the same argument right after the path and consumes exactly this entry's
        // value, so endMapEntry finds the position it expects.
        const Interfaces interfaces = readInterfaces(*argument);
        argument->endMapEntry();
        objects.insert(path.path(), interfaces);
    }
    argument->endMap();
    return objects;
}

std::optional<Interfaces> interfaces(const QVariant& value) {
    const auto argument = argumentOf(value, "a{sa{sv}}");
    if (!argument) return std::nullopt;
    return readInterfaces(*argument);
}

std::optional<QVariantMap> properties(const QVariant& value) {
    const auto argument = argumentOf(value, "a{sv}");
    if (!argument) return std::nullopt;
    return qdbus_cast<QVariantMap>(*argument);
}

std::optional<QString> firstAdapter(const Objects& objects) {
    // QMap iterates in key order, whatever order the reply had. The order is textual: hci0 comes
    // before hci1, but hci10 before hci2.
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        if (object->contains(kAdapter)) return object.key();
    }
    return std::nullopt;
}

BluetoothRadioState stateOfError(const QDBusError& error) {
    const QString name = error.name();
    if (name == kAccessDenied || name == kNotAuthorized) return BluetoothRadioState::unauthorized;
    return BluetoothRadioState::unsupported;
}

std::optional<QString> text(const QVariantMap& properties, const QString& key) {
    // A missing key gives an invalid QVariant, whose type fails the check below just as a wrong
    // type does. A number is refused too, although toString() would convert it.
    const QVariant value = properties.value(key);
    if (value.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
    return value.toString();
}

std::optional<bool> boolean(const QVariantMap& properties, const QString& key) {
    const QVariant value = properties.value(key);
    if (value.metaType() != QMetaType::fromType<bool>()) return std::nullopt;
    return value.toBool();
}

std::optional<quint8> byte(const QVariantMap& properties, const QString& key) {
    const QVariant value = properties.value(key);
    // A D-Bus byte arrives as uchar; the same number sent as a wider integer is refused.
    if (value.metaType() != QMetaType::fromType<uchar>()) return std::nullopt;
    return quint8(value.value<uchar>());
}

std::optional<QStringList> texts(const QVariantMap& properties, const QString& key) {
    const QVariant value = properties.value(key);
    if (value.metaType() != QMetaType::fromType<QStringList>()) return std::nullopt;
    return value.toStringList();
}

std::optional<QByteArray> appleManufacturerData(const QVariant& manufacturerData) {
    const auto argument = argumentOf(manufacturerData, "a{qv}");
    if (!argument) return std::nullopt;
    std::optional<QByteArray> found;
    argument->beginMap();
    while (!argument->atEnd()) {
        quint16 company = 0;
        QDBusVariant data;
        argument->beginMapEntry();
        *argument >> company >> data;
        // The entry is closed before the checks, so `continue` leaves the argument at the start of
        // the next entry.
        argument->endMapEntry();
        if (company != kAppleCompanyID) continue;
        if (data.variant().metaType() != QMetaType::fromType<QByteArray>()) continue;
        QByteArray withCompany;
        // Low byte first: 0x004C becomes 4C 00, so data 02 15 is returned as 4C 00 02 15.
        withCompany.append(char(kAppleCompanyID & 0xFF)).append(char(kAppleCompanyID >> 8));
        found = withCompany + data.variant().toByteArray();
    }
    argument->endMap();
    return found;
}

}  // namespace BlueZ
