#pragma once

#include <QIcon>
#include <QString>

// Who the program is to the desktop. X11 window managers and task bars know a window's program by
// the class of its WM_CLASS, which Qt takes from the application's name, and match it to the
// desktop entry whose StartupWMClass names that class; Wayland desktops match the desktop entry
// by its id. Every window carries the application's icon, for the task bars that draw a window's
// own icon.
namespace AppIdentity {

// The application's name, every window's class.
inline const QString kName = QStringLiteral("Brightwell");

// Sets the name, the desktop entry and the windows' icon; once the application object exists and
// before the first window is made.
void apply();

// The application's drawn icon (premium), made at the size it is asked for.
QIcon icon();

}  // namespace AppIdentity
