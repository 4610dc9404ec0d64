#include "platform/linux/x11_windows.h"

#include <QByteArray>
#include <QList>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace X11Windows {

namespace {

// The longest client list read (windows).
constexpr uint32_t kMostClients = 4096;
// _NET_CLOSE_WINDOW's source indication: a pager or another tool acting for the user.
constexpr uint32_t kSourceIsTool = 2;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t value = reply->atom;
    std::free(reply);
    return value;
}

// The 32-bit values of a window's property; empty when it has none.
QList<uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                          xcb_atom_t type, uint32_t most) {
    QList<uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, most), nullptr);
    if (reply == nullptr) return values;
    if (reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int index = 0; index < count; ++index) values.append(data[index]);
    }
    std::free(reply);
    return values;
}

}  // namespace

int closeWindowsOf(const QSet<qint32>& pids) {
    if (pids.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY")) return 0;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return 0;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) xcb_screen_next(&screens);
    int asked = 0;
    if (screens.rem > 0) {
        const xcb_window_t root = screens.data->root;
        const xcb_atom_t clientList = atom(connection, "_NET_CLIENT_LIST");
        const xcb_atom_t wmPid = atom(connection, "_NET_WM_PID");
        const xcb_atom_t closeWindow = atom(connection, "_NET_CLOSE_WINDOW");
        for (const uint32_t window : cardinals(connection, root, clientList, XCB_ATOM_WINDOW, kMostClients)) {
            const QList<uint32_t> pid = cardinals(connection, window, wmPid, XCB_ATOM_CARDINAL, 1);
            if (pid.isEmpty() || !pids.contains(static_cast<qint32>(pid.first()))) continue;
            xcb_client_message_event_t message;
            std::memset(&message, 0, sizeof message);
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window;
            message.type = closeWindow;
            message.data.data32[0] = XCB_CURRENT_TIME;
            message.data.data32[1] = kSourceIsTool;
            xcb_send_event(connection, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&message));
            ++asked;
        }
        // A round trip, so the server has the requests before the connection closes.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
    return asked;
}

}  // namespace X11Windows
