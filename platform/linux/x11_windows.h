#pragma once

#include <QSet>

// The top-level windows of the X server in DISPLAY, as the window manager lists them.
namespace X11Windows {

// Asks the window manager to close every window in its client list (_NET_CLIENT_LIST) whose
// _NET_WM_PID is one of `pids`, with _NET_CLOSE_WINDOW: the same request as the window's own close
// button, which the program may answer by asking to save first. Returns how many windows were
// asked; 0 without an X server or a window manager that lists its clients.
int closeWindowsOf(const QSet<qint32>& pids);

}  // namespace X11Windows
