/*
 * Serves three D-Bus methods on one object path by matching messages by hand. registerOn claims
 * the bus name and then attaches the object; after that Qt passes calls for the path to
 * handleMessage, which checks interface, member and signature before it touches the host. Placed
 * configurations are read from the host at the time of the call, so no copy is kept here.
 * introspect describes the same methods, so a changed argument has to be changed in both places.
 */
#include "widget/widget_reload_service.h"

#include "platform/widget_center_bus.h"
#include "widget/widget_host.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>

namespace {

// The a(ss) of the configurations' answer.
struct ConfigurationWire {
    QString kind;
    QString family;
};

// Qt also derives the D-Bus type from this operator, so the two strings inside one structure are
// what make it (ss).
QDBusArgument& operator<<(QDBusArgument& argument, const ConfigurationWire& wire) {
    argument.beginStructure();
    argument << wire.kind << wire.family;
    argument.endStructure();
    return argument;
}

// Reads the fields in the order they are written above; both operators are needed to register the
// type.
const QDBusArgument& operator>>(const QDBusArgument& argument, ConfigurationWire& wire) {
    argument.beginStructure();
    argument >> wire.kind >> wire.family;
    argument.endStructure();
    return argument;
}

}  // namespace

// QVariant::fromValue and the registration below need this, and it has to stand at global scope,
// outside the anonymous namespace.
Q_DECLARE_METATYPE(ConfigurationWire)

WidgetReloadService::WidgetReloadService(WidgetHost& host, QObject* parent) : QDBusVirtualObject(parent), host_(host) {
    // Both the element and its list must be registered before a configurations reply is sent, or
    // Qt cannot marshal the list.
    qDBusRegisterMetaType<ConfigurationWire>();
    qDBusRegisterMetaType<QList<ConfigurationWire>>();
}

WidgetReloadService::Registration WidgetReloadService::registerOn(QDBusConnection bus) {
    if (!bus.isConnected()) return Registration::NoBus;
    QDBusConnectionInterface* names = bus.interface();
    if (!names) return Registration::NoBus;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed = names->registerService(
        QString::fromLatin1(WidgetCenterBus::kService), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!claimed.isValid()) return Registration::NoBus;
    // The bus answered, but the name has an owner already; without queueing, this is known at
    // once.
    if (claimed.value() != QDBusConnectionInterface::ServiceRegistered) return Registration::AnotherServes;
    if (!bus.registerVirtualObject(QString::fromLatin1(WidgetCenterBus::kPath), this)) {
        // Gives the name back, so that this process does not hold it without an object behind it
        // and another process can claim it.
        names->unregisterService(QString::fromLatin1(WidgetCenterBus::kService));
        return Registration::NoBus;
    }
    return Registration::Serving;
}

QString WidgetReloadService::introspect(const QString&) const {
    return QStringLiteral("<interface name=\"%1\">"
                          "<method name=\"%2\"/>"
                          "<method name=\"%3\"><arg name=\"kind\" type=\"s\" direction=\"in\"/></method>"
                          "<method name=\"%4\"><arg name=\"configurations\" type=\"%5\" direction=\"out\"/></method>"
                          "</interface>")
        .arg(QLatin1String(WidgetCenterBus::kInterface), QLatin1String(WidgetCenterBus::kReloadAll),
             QLatin1String(WidgetCenterBus::kReloadKind), QLatin1String(WidgetCenterBus::kCurrentConfigurations),
             QLatin1String(WidgetCenterBus::kConfigurationsSignature));
}

bool WidgetReloadService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QString interface = message.interface();
    const QString member = message.member();
    const QString signature = message.signature();
    // Returns true because an error reply is an answer too; false would tell Qt that the call was
    // not handled.
    auto refuse = [&](const char* error, const QString& text) {
        connection.send(message.createErrorReply(QString::fromLatin1(error), text));
        return true;
    };
    // D-Bus lets a caller leave the interface out, so an empty one is accepted and the member
    // alone decides.
    if (!interface.isEmpty() && interface != QLatin1String(WidgetCenterBus::kInterface))
        return refuse("org.freedesktop.DBus.Error.UnknownInterface", QStringLiteral("No such interface"));

    if (member == QLatin1String(WidgetCenterBus::kReloadAll)) {
        if (!signature.isEmpty())
            return refuse("org.freedesktop.DBus.Error.InvalidArgs", QStringLiteral("No arguments expected"));
        host_.reload();
        connection.send(message.createReply());
        return true;
    }
    if (member == QLatin1String(WidgetCenterBus::kReloadKind)) {
        // The signature "s" guarantees exactly one string, which is what makes first() valid
        // below.
        if (signature != QLatin1String("s"))
            return refuse("org.freedesktop.DBus.Error.InvalidArgs", QStringLiteral("One text argument expected"));
        host_.reload(message.arguments().first().toString());
        connection.send(message.createReply());
        return true;
    }
    if (member == QLatin1String(WidgetCenterBus::kCurrentConfigurations)) {
        if (!signature.isEmpty())
            return refuse("org.freedesktop.DBus.Error.InvalidArgs", QStringLiteral("No arguments expected"));
        QList<ConfigurationWire> placed;
        for (const WidgetConfiguration& configuration : host_.configurations())
            placed.append({configuration.kind, configuration.family});
        // With no cards placed this is still a typed empty array, since the type comes from the
        // registered list and not from its elements.
        connection.send(message.createReply(QVariant::fromValue(placed)));
        return true;
    }
    return refuse("org.freedesktop.DBus.Error.UnknownMethod", QStringLiteral("No such method"));
}
