#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A way into one pane of the system's own settings: a link the desktop opens, or a settings
// program started with the pane's name.
struct SettingsLink {
    QString url;      // set for a link
    QString program;  // set for a program
    QStringList arguments;

    // The link, or the program and its arguments joined by spaces.
    QString text() const;

    bool operator==(const SettingsLink&) const = default;
};

namespace Platform {

// The system's battery (or power) settings; nothing where the desktop has no such pane that we
// know of.
std::optional<SettingsLink> batterySettingsLink();
// The desktop's notification settings, where the user allows or silences this program's
// notifications; nothing where the desktop has no such pane that we know of.
std::optional<SettingsLink> notificationSettingsLink();
// The system's Bluetooth settings (on the simulated Mac its Bluetooth privacy section); nothing
// where the desktop has no such pane that we know of.
std::optional<SettingsLink> bluetoothSettingsLink();
// Opens `link`: a program is started with its fixed arguments (no shell), a link is handed to the
// desktop. Returns at once; the simulated machine only notes it ("[qa] open settings: <text>").
void openSettingsLink(const SettingsLink& link);

}  // namespace Platform
