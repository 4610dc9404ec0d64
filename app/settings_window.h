#pragma once

#include "windows/menu_bar_settings_view.h"

#include <functional>

// The application's one settings window, opened from the panel's footer.
namespace SettingsWindow {

// The view's hooks on the real services: the language choice, the login item, the charge
// animation's presenter, the restart, the desktop's link opener, the version and build, and the
// build's support address and maker links.
MenuBarSettingsView::Services services(MenuBarSettings* settings, BatteryMonitor* monitor, AlertSettings* alerts,
                                       WideAwake* wideAwake);

// Opens the settings window or brings it forward. It is made at the first call, on `make`'s
// services or else the service container's, and lives for the rest of the run; closing only hides
// it, so its language state lasts until the restart.
MenuBarSettingsView* open(const std::function<MenuBarSettingsView::Services()>& make = {});

// Where a window of `size` opens on a screen whose free area is `available`: centred in it, and
// kept inside it (its top left corner first) when it is larger.
QRect placement(const QRect& available, const QSize& size);

// "name|https://address" entries separated by ";" (the build setting's form); malformed ones are
// left out.
QList<MenuBarSettingsView::MakerLink> parseMakerLinks(const QString& text);

}  // namespace SettingsWindow
