#include "platform/linux/linux_lid.h"

#include "platform/linux/system_bus.h"

#include <QDBusConnection>

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kUPowerService = QStringLiteral("org.freedesktop.UPower");
const QString kUPowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kUPowerInterface = QStringLiteral("org.freedesktop.UPower");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QStringList kLidProperties = {QStringLiteral("LidIsClosed"), QStringLiteral("LidIsPresent"),
                                    QStringLiteral("LidClosed")};

std::optional<bool> booleanIn(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

}  // namespace

LinuxLid::LinuxLid(QObject* parent) : Lid(parent) {}

std::optional<bool> LinuxLid::closedFromUPower(const QVariantMap& daemon) {
    if (booleanIn(daemon, "LidIsPresent") != true) return std::nullopt;
    return booleanIn(daemon, "LidIsClosed");
}

std::optional<PropertyValue> LinuxLid::clamshellState() {
    const auto daemon = SystemBus::properties(kUPowerService, kUPowerPath, kUPowerInterface);
    // A daemon that knows about lids decides, "no lid" included; otherwise logind is asked.
    if (daemon && booleanIn(*daemon, "LidIsPresent")) {
        const auto closed = closedFromUPower(*daemon);
        if (!closed) return std::nullopt;
        return PropertyValue::boolean(*closed);
    }
    const auto closed =
        SystemBus::property(kLogindService, kLogindPath, kLogindManager, QStringLiteral("LidClosed"));
    if (!closed || closed->typeId() != QMetaType::Bool) return std::nullopt;
    return PropertyValue::boolean(closed->toBool());
}

bool LinuxLid::watch() {
    if (isWatching_) return true;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    const bool upower =
        bus.connect(kUPowerService, kUPowerPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                    this, SLOT(onProperties(QString, QVariantMap, QStringList)));
    const bool logind =
        bus.connect(kLogindService, kLogindPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                    this, SLOT(onProperties(QString, QVariantMap, QStringList)));
    isWatching_ = upower || logind;
    return isWatching_;
}

void LinuxLid::onProperties(const QString& interface, const QVariantMap& values,
                            const QStringList& invalidated) {
    if (interface != kUPowerInterface && interface != kLogindManager) return;
    for (const QString& name : kLidProperties) {
        if (values.contains(name) || invalidated.contains(name)) {
            Q_EMIT changed();
            return;
        }
    }
}
