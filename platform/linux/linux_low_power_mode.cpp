/*
 * Reads the active profile afresh at each call; no reply, a reply that is not a string or another
 * profile name gives false.
 */
#include "platform/linux/linux_low_power_mode.h"

#include "platform/linux/system_bus.h"

bool LinuxLowPowerMode::isEnabled() {
    const auto profile = SystemBus::property(
        QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles"),
        QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("ActiveProfile"));
    return profile && profile->typeId() == QMetaType::QString &&
           profile->toString() == QStringLiteral("power-saver");
}
