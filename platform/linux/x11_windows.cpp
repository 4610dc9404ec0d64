#include "platform/linux/x11_windows.h"

#include "platform/linux/x11_connection.h"

#include <cstring>

namespace X11Windows {

namespace {

// The longest client list read (windows).
constexpr uint32_t kMostClients = 4096;
// _NET_CLOSE_WINDOW's source indication: a pager or another tool acting for the user.
constexpr uint32_t kSourceIsTool = 2;

}  // namespace

int closeWindowsOf(const QSet<qint32>& pids) {
    if (pids.isEmpty()) return 0;
    const X11Connection x11;
    if (!x11.isOpen()) return 0;
    const xcb_atom_t clientList = x11.atom("_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = x11.atom("_NET_WM_PID");
    const xcb_atom_t closeWindow = x11.atom("_NET_CLOSE_WINDOW");
    int asked = 0;
    for (const uint32_t window : x11.cardinals(x11.root(), clientList, XCB_ATOM_WINDOW, kMostClients)) {
        const QList<uint32_t> pid = x11.cardinals(window, wmPid, XCB_ATOM_CARDINAL, 1);
        if (pid.isEmpty() || !pids.contains(static_cast<qint32>(pid.first()))) continue;
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = closeWindow;
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = kSourceIsTool;
        xcb_send_event(x11.get(), 0, x11.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        ++asked;
    }
    // So the server has the requests before the connection closes.
    x11.sync();
    return asked;
}

}  // namespace X11Windows
