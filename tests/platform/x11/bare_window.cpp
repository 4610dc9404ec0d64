// A window as old X programs (xeyes, Xt and Motif programs) make it: a class, a title and nothing
// else, no _NET_WM_PID. Prints "mapped" once the window is mapped and runs until it is killed.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint16_t kSide = 120;
// Instance and class, each ended by a zero byte, as WM_CLASS holds them.
constexpr char kClass[] = "bare-window\0BareWindow";
constexpr char kTitle[] = "a bare window";

}  // namespace

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kSide, kSide, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof kClass, kClass);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::strlen(kTitle), kTitle);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    std::puts("mapped");
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) std::free(event);
    xcb_disconnect(connection);
    return 0;
}
