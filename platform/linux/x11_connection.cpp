/*
 * Connects to the server in DISPLAY, finds the root window of the default screen, and answers
 * small blocking questions over that connection. When the connection fails, both members stay
 * null; atom, cardinals and sync use the connection unchecked, so callers test isOpen first.
 */
#include "platform/linux/x11_connection.h"

#include <QtGlobal>

#include <cstdlib>
#include <cstring>

X11Connection::X11Connection() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even on failure, so the error is asked for separately and the
    // failed object still has to be released.
    if (xcb_connection_has_error(connection_) != 0) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The roots are a list without random access: for DISPLAY ":0.1" the iterator steps once to
    // reach screen 1.
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) xcb_screen_next(&screens);
    if (screens.rem > 0) root_ = screens.data->root;
}

X11Connection::~X11Connection() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

xcb_atom_t X11Connection::atom(const char* name) const {
    // Only existing atoms: asking never adds names to the server.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 1, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t value = reply->atom;
    std::free(reply);
    return value;
}

QList<uint32_t> X11Connection::cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                         uint32_t most) const {
    QList<uint32_t> values;
    if (property == XCB_ATOM_NONE) return values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, most), nullptr);
    if (reply == nullptr) return values;
    if (reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes are 3 values.
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int index = 0; index < count; ++index) values.append(data[index]);
    }
    std::free(reply);
    return values;
}

void X11Connection::sync() const {
    // The focus is thrown away; this request is used because it has a reply to wait for.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}
