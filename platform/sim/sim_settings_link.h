#pragma once

#include "platform/settings_link.h"

namespace SimSettingsLink {

// The simulated Mac's Battery settings pane.
SettingsLink batterySettings();

}  // namespace SimSettingsLink
