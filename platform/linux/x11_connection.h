#pragma once

#include <QList>

#include <xcb/xcb.h>

// A connection to the X server in DISPLAY and its default screen's root window, closed with the
// object. One per call and thread: xcb connections are not shared here.
class X11Connection {
public:
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // Connected, with a root window; false without DISPLAY or a server that answers.
    bool isOpen() const { return connection_ != nullptr && root_ != XCB_WINDOW_NONE; }
    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // The atom of a name; XCB_ATOM_NONE when the server has none by that name.
    xcb_atom_t atom(const char* name) const;
    // The 32-bit values of a window's property, at most `most`; empty when it has none.
    QList<uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t most) const;
    // A round trip: the server has every request sent before it returns.
    void sync() const;

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};
