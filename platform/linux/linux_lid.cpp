/*
 * Answers whether the lid is closed and signals when that answer may have changed. A state request
 * asks UPower first and goes to logind only if UPower gives no boolean "LidIsPresent"; nothing is
 * cached between requests. Watching is separate: both daemons' property signals end in one slot,
 * which emits a bare change notice without the new state.
 */
#include "platform/linux/linux_lid.h"

#include "platform/linux/system_bus.h"

#include <QDBusConnection>

namespace {

const QStringList kLidProperties = {QStringLiteral("LidIsClosed"), QStringLiteral("LidIsPresent"),
                                    QStringLiteral("LidClosed")};

std::optional<bool> booleanIn(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    // A missing key gives an invalid variant, so it fails this test too; without it, toBool()
    // would turn an absent flag into false, a lid that looks open.
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

}  // namespace

LinuxLid::LinuxLid(QObject* parent) : Lid(parent) {}

std::optional<bool> LinuxLid::closedFromUPower(const QVariantMap& daemon) {
    // An empty optional also differs from true, so a missing flag and a reported "no lid" both end
    // here.
    if (booleanIn(daemon, "LidIsPresent") != true) return std::nullopt;
    return booleanIn(daemon, "LidIsClosed");
}

std::optional<PropertyValue> LinuxLid::clamshellState() {
    const auto daemon =
        SystemBus::properties(SystemBus::kUPowerService, SystemBus::kUPowerPath, SystemBus::kUPowerInterface);
    // A daemon that knows about lids decides, "no lid" included; otherwise logind is asked.
    if (daemon && booleanIn(*daemon, "LidIsPresent")) {
        // Empty here means no lid, or a lid whose "LidIsClosed" is missing; logind is not asked in
        // either case.
        const auto closed = closedFromUPower(*daemon);
        if (!closed) return std::nullopt;
        return PropertyValue::boolean(*closed);
    }
    const auto closed = SystemBus::property(SystemBus::kLogindService, SystemBus::kLogindPath,
                                            SystemBus::kLogindManager, QStringLiteral("LidClosed"));
    if (!closed || closed->typeId() != QMetaType::Bool) return std::nullopt;
    return PropertyValue::boolean(closed->toBool());
}

bool LinuxLid::watch() {
    if (isWatching_) return true;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    const bool upower = bus.connect(SystemBus::kUPowerService, SystemBus::kUPowerPath,
                                    SystemBus::kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                                    this, SLOT(onProperties(QString, QVariantMap, QStringList)));
    const bool logind = bus.connect(SystemBus::kLogindService, SystemBus::kLogindPath,
                                    SystemBus::kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                                    this, SLOT(onProperties(QString, QVariantMap, QStringList)));
    // One daemon is enough. If both connections fail the flag stays false, so a later call tries
    // again.
    isWatching_ = upower || logind;
    return isWatching_;
}

void LinuxLid::onProperties(const QString& interface, const QVariantMap& values,
                            const QStringList& invalidated) {
    if (interface != SystemBus::kUPowerInterface && interface != SystemBus::kLogindManager) return;
    for (const QString& name : kLidProperties) {
        // Invalidated names arrive without a value, but still count as a change. The return keeps
        // one signal from emitting twice when it names several lid properties.
        if (values.contains(name) || invalidated.contains(name)) {
            Q_EMIT changed();
            return;
        }
    }
}
