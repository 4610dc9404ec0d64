#include "platform/settings_link.h"

#include "platform/linux/linux_settings_link.h"
#include "platform/platform.h"
#include "platform/sim/sim_settings_link.h"

QString SettingsLink::text() const {
    if (!url.isEmpty()) return url;
    return QStringList{program}.join(' ') + (arguments.isEmpty() ? QString() : ' ' + arguments.join(' '));
}

namespace Platform {

std::optional<SettingsLink> batterySettingsLink() {
    if (backend() == Backend::Sim) return SimSettingsLink::batterySettings();
    return LinuxSettingsLink::powerSettings(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

}  // namespace Platform
