#include "platform/portal_settings.h"

#include <QDBusVariant>

namespace PortalSettings {

QVariant unwrapped(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace PortalSettings
