#pragma once

#include "platform/settings_link.h"

namespace SimSettingsLink {

// The simulated Mac's Battery settings pane.
SettingsLink batterySettings();
// The simulated Mac's notification settings for this program.
SettingsLink notificationSettings();
// Its Bluetooth privacy section.
SettingsLink bluetoothPrivacy();

}  // namespace SimSettingsLink
