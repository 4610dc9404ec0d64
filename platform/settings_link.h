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

}  // namespace Platform
