#pragma once

class QRegion;
class QWidget;

// What a window asks of an X11 window manager beyond Qt's own flags. Nothing happens, and the
// answers are the ones for a composited desktop, on other platforms.
namespace WindowHints {

// Keeps a top-level window out of the task bar and the pager (_NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER). Call before the window is first shown: Qt keeps these states when it
// maps the window.
void skipTaskbarAndPager(QWidget* window);

// Maps a parentless tool window without a WM_TRANSIENT_FOR. Qt names a tool window without a
// parent transient for its own hidden leader window, which window managers reject as they map it
// ("Invalid WM_TRANSIENT_FOR"). The native window is made an ordinary top-level one, for which Qt
// names none, that still tells the window manager it is a utility window, so hosts place and stack
// it as before; the widget stays a tool window. Call before the window is first shown (it creates
// the native window); a native window made anew needs it again. A window with a parent keeps the
// parent as the window it is transient for.
void nameNoTransientParent(QWidget* window);

// Whether a compositing manager draws the screen (it owns the selection _NET_WM_CM_S<screen>);
// without one a translucent window's transparent pixels show black.
bool compositorRunning();

// Lets pointer events reach the window only inside `region` (the X input shape, in the window's
// coordinates); elsewhere they go to the windows below. Call after the window exists.
void setInputShape(QWidget* window, const QRegion& region);

}  // namespace WindowHints
