#include "platform/portal_settings.h"

#include <QDBusVariant>

namespace PortalSettings {

QVariant unwrapped(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

bool connectChanges(QDBusConnection bus, QObject* receiver, const char* slot) {
    // The bus finds a slot's argument types by their names, and the value's type has none until
    // it is registered: without this the connection fails, unless some value was unwrapped first.
    qRegisterMetaType<QDBusVariant>();
    return bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), receiver, slot);
}

}  // namespace PortalSettings
