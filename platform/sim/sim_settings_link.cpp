/*
 * Supplies fixed System Settings addresses for the simulated Mac, leaving the other two parts of
 * each SettingsLink empty; nothing is opened here.
 */
#include "platform/sim/sim_settings_link.h"

namespace SimSettingsLink {

SettingsLink batterySettings() {
    return SettingsLink{"x-apple.systempreferences:com.apple.Battery-Settings.extension", {}, {}};
}

SettingsLink notificationSettings() {
    return SettingsLink{"x-apple.systempreferences:com.apple.Notifications-Settings.extension?id=app.brightwell", {}, {}};
}

SettingsLink bluetoothPrivacy() {
    return SettingsLink{"x-apple.systempreferences:com.apple.preference.security?Privacy_Bluetooth", {}, {}};
}

}  // namespace SimSettingsLink
