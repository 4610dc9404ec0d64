#pragma once

#include "ui/dynamic_color.h"

#include <initializer_list>
#include <optional>

// The application's light or dark look. The render modes fix it from the command line; otherwise
// the status area follows the desktop.
namespace AppAppearance {

// Set once by the program entry for a command line with a "--render" word; none follows the desktop.
void setApplicationAppearance(std::optional<Appearance> appearance);
std::optional<Appearance> applicationAppearance();

// The status area's look: the application's when set; else the first source that knows whether
// the panel is dark, in the order given (the panel's own theme, the desktop's colour scheme, the
// desktop's palette); dark when none knows, since most status areas are dark.
Appearance statusArea(std::optional<Appearance> application, std::initializer_list<std::optional<bool>> darkSources);

}  // namespace AppAppearance
