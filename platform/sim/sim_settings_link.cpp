#include "platform/sim/sim_settings_link.h"

namespace SimSettingsLink {

SettingsLink batterySettings() {
    return SettingsLink{"x-apple.systempreferences:com.apple.Battery-Settings.extension", {}, {}};
}

}  // namespace SimSettingsLink
