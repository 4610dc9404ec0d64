#pragma once

#include "platform/window_list.h"

#include <QString>

// The window manager's client list (_NET_CLIENT_LIST) of the X server in DISPLAY, with each
// window's _NET_WM_PID, WM_CLASS, _NET_WM_WINDOW_TYPE, _NET_WM_STATE and title (_NET_WM_NAME, else
// WM_NAME), and the window manager's own process (the _NET_WM_PID of its _NET_SUPPORTING_WM_CHECK
// window). A window without _NET_WM_PID is given the process of the connection that made it, as
// the server knows it (the X-Resource extension; local connections only). A window whose
// WM_CLIENT_MACHINE names another machine keeps pid 0: its pid is not one of ours. Connects afresh
// on every call, so any thread may call it.
class X11WindowList final : public WindowList {
public:
    // The longest client list read (windows).
    static constexpr int kMostClients = 4096;

    std::optional<WindowListing> windows() override;

    // Whether a window's WM_CLIENT_MACHINE names this machine (`hostName`): the same name, or the
    // same first label of a qualified one, in any case.
    static bool isThisMachine(const QString& clientMachine, const QString& hostName);
};
