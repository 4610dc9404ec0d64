#pragma once

#include "platform/settings_link.h"

namespace LinuxSettingsLink {

// The power pane of the desktop named by XDG_CURRENT_DESKTOP (a colon-separated list such as
// "ubuntu:GNOME"): GNOME's and KDE Plasma's settings programs; nothing for any other desktop.
std::optional<SettingsLink> powerSettings(const QString& currentDesktop);
// The notifications pane of the same desktops; nothing for any other.
std::optional<SettingsLink> notificationSettings(const QString& currentDesktop);
// The Bluetooth pane of that desktop, likewise.
std::optional<SettingsLink> bluetoothSettings(const QString& currentDesktop);

}  // namespace LinuxSettingsLink
