#pragma once

#include "ui/dynamic_color.h"

#include <optional>

// The application's light or dark look. The render modes fix it from the command line; otherwise
// the status area follows the desktop.
namespace AppAppearance {

// Set once by the program entry for a command line with a "--render" word; none follows the desktop.
void setApplicationAppearance(std::optional<Appearance> appearance);
std::optional<Appearance> applicationAppearance();

// The status area's look: the application's when set; else light only when the desktop says it
// prefers light, since most status areas are dark whatever the desktop's theme.
Appearance statusArea(std::optional<Appearance> application, std::optional<bool> desktopPrefersDark);

}  // namespace AppAppearance
