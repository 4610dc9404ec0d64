#pragma once

#include "platform/settings_link.h"

#include <functional>

namespace LinuxSettingsLink {

// The power pane of the desktop named by XDG_CURRENT_DESKTOP (a colon-separated list such as
// "ubuntu:GNOME"): GNOME's and KDE Plasma's settings programs; nothing for any other desktop.
std::optional<SettingsLink> powerSettings(const QString& currentDesktop);
// Whether a program of that name is installed: found on PATH.
bool isInstalled(const QString& program);
// Where this program's notifications are allowed or silenced: GNOME's and KDE Plasma's
// notifications panes, Xfce's notification settings ("xfce4-notifyd-config"); nothing for any
// other desktop, nor where the desktop's settings program is not installed.
std::optional<SettingsLink> notificationSettings(
    const QString& currentDesktop, const std::function<bool(const QString&)>& installed = isInstalled);
// The Bluetooth pane of that desktop, likewise.
std::optional<SettingsLink> bluetoothSettings(const QString& currentDesktop);

}  // namespace LinuxSettingsLink
